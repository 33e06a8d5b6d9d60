import type { ComponentChildren, VNode } from 'preact';
import { DashboardScreen } from '../dashboard/DashboardScreen';
import { MonitoringActivityScreen } from '../monitoring/MonitoringActivityScreen';
import { AppFrame } from './AppFrame';
import { MonitoredPagesScreen } from '../monitoring/MonitoredPagesScreen';
import { ReportsScreen } from '../reports/ReportsScreen';
import { changePath, parseAppPath, sectionPath, type ParsedPath } from './paths';
import { UnavailableScreen } from './UnavailableScreen';

export interface AppRoutesProps {
  path: string;
  query: string;
  navigate: (path: string) => void;
  accountSlot: ComponentChildren;
  settingsScreen: (query: string) => VNode;
}

function dashboard(navigate: (path: string) => void): VNode {
  return (
    <DashboardScreen
      onOpenChange={(changeId) => navigate(changePath(changeId))}
      onChoosePlan={() => navigate('/settings?tab=billing')}
      onUsage={() => navigate('/settings?tab=usage')}
    />
  );
}

function screenFor(
  parsed: ParsedPath,
  query: string,
  settingsScreen: (query: string) => VNode,
  navigate: (path: string) => void,
): VNode {
  if (parsed.section === 'changes' && parsed.changeId !== undefined)
    return <UnavailableScreen title="Change">Change {parsed.changeId}</UnavailableScreen>;
  if (parsed.section === 'changes') return <UnavailableScreen title="Changes" />;
  if (parsed.companyId !== undefined && parsed.companyChanges)
    return <UnavailableScreen title="Company changes">Company {parsed.companyId}</UnavailableScreen>;
  if (parsed.companyId !== undefined)
    return <UnavailableScreen title="Company">Company {parsed.companyId}</UnavailableScreen>;
  if (parsed.watchlistId !== undefined)
    return <UnavailableScreen title="Watchlist">Watchlist {parsed.watchlistId}</UnavailableScreen>;
  switch (parsed.section) {
    case 'intelligence':
      return <UnavailableScreen title="Intelligence" />;
    case 'dashboard':
      return dashboard(navigate);
    case 'companies':
      return <UnavailableScreen title="Companies" />;
    case 'watchlists':
      return <UnavailableScreen title="Watchlists" />;
    case 'pages':
      return <MonitoredPagesScreen onOpenChange={(changeId) => navigate(changePath(changeId))} />;
    case 'activity':
      return <MonitoringActivityScreen onOpenChange={(id) => navigate(changePath(id))} />;
    case 'reports':
      return (
        <ReportsScreen
          search={query}
          onOpenChange={(changeId) => navigate(changePath(changeId))}
          onSearchChange={(search) => navigate(search ? `/reports?${search}` : '/reports')}
        />
      );
    case 'settings':
      return settingsScreen(query);
    case 'help':
      return (
        <UnavailableScreen title="Help & Support">
          {parsed.articleId !== undefined ? `Article ${parsed.articleId}` : undefined}
        </UnavailableScreen>
      );
    default:
      return dashboard(navigate);
  }
}

export function AppRoutes({ path, query, navigate, accountSlot, settingsScreen }: AppRoutesProps) {
  const parsed = parseAppPath(path);
  return (
    <AppFrame
      section={parsed.section}
      onSection={(section) => navigate(sectionPath(section))}
      accountSlot={accountSlot}
      onOpen={navigate}
      screen={screenFor(parsed, query, settingsScreen, navigate)}
    />
  );
}
