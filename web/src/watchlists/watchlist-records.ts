import * as v from 'valibot';
import { uuidText } from '../api/uuid';

export const watchlistSchema = v.object({
  id: uuidText,
  name: v.string(),
  description: v.nullable(v.string()),
  createdAt: v.string(),
  updatedAt: v.string(),
});

export const watchlistSummarySchema = v.object({
  ...watchlistSchema.entries,
  memberCount: v.pipe(v.number(), v.integer(), v.minValue(0)),
});

export const watchlistMemberSchema = v.object({ companyId: uuidText, name: v.string(), addedAt: v.string() });

export const watchlistListReply = v.object({ watchlists: v.array(watchlistSummarySchema) });
export const watchlistReply = v.object({ watchlist: watchlistSchema });
export const watchlistDetailReply = v.object({ watchlist: watchlistSchema, members: v.array(watchlistMemberSchema) });
export const memberReply = v.object({ member: watchlistMemberSchema });

export type Watchlist = v.InferOutput<typeof watchlistSchema>;
export type WatchlistSummary = v.InferOutput<typeof watchlistSummarySchema>;
export type WatchlistMember = v.InferOutput<typeof watchlistMemberSchema>;
export type WatchlistDetail = v.InferOutput<typeof watchlistDetailReply>;

export interface WatchlistFields {
  name: string;
  description: string;
}
