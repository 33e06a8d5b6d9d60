// One website of a company on its screen. Shows the host until the website panel with its
// monitored pages takes this place; it is given everything that panel needs.
export interface WebsiteSlotProps {
  companyId: string;
  host: string;
  companyName: string;
  canManage: boolean;
  companyArchived: boolean;
  onOpenChange: (changeId: string) => void;
}

export function WebsiteSlot({ host }: WebsiteSlotProps) {
  return <div class="website-slot panel">{host}</div>;
}
