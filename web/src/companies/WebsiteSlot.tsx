import { WebsitePanel } from '../monitoring/WebsitePanel';

// One website of a company on its screen: the panel with its monitored and discovered pages.
export interface WebsiteSlotProps {
  companyId: string;
  host: string;
  companyName: string;
  canManage: boolean;
  companyArchived: boolean;
  onOpenChange: (changeId: string) => void;
}

export function WebsiteSlot(props: WebsiteSlotProps) {
  return <WebsitePanel {...props} />;
}
