import * as v from 'valibot';
import { uuidText } from '../api/uuid';

export const companySchema = v.object({
  id: uuidText,
  name: v.string(),
  // Absent reads as null: the company is active.
  archivedAt: v.optional(v.nullable(v.string()), null),
  createdAt: v.string(),
  updatedAt: v.string(),
});

const canManage = v.optional(v.boolean(), false);

export const companyListSchema = v.object({ companies: v.array(companySchema), canManage });
export const companyReplySchema = v.object({ company: companySchema });
export const companyWithAccessSchema = v.object({ company: companySchema, canManage });

export const domainSchema = v.object({ host: v.string(), associatedAt: v.string() });
export const domainListSchema = v.object({ domains: v.array(domainSchema) });
export const domainReplySchema = v.object({ domain: domainSchema });

export type Company = v.InferOutput<typeof companySchema>;
export type CompanyList = v.InferOutput<typeof companyListSchema>;
export type CompanyWithAccess = v.InferOutput<typeof companyWithAccessSchema>;
export type Domain = v.InferOutput<typeof domainSchema>;
