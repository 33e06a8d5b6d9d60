import type { ComponentChildren, VNode } from 'preact';
import { ChangeDetailScreen } from '../changes/ChangeDetailScreen';
import { ChangesScreen } from '../changes/ChangesScreen';
import { IntelligenceScreen } from '../changes/IntelligenceScreen';
import { CompaniesScreen } from '../companies/CompaniesScreen';
import { CompanyChangesScreen } from '../companies/CompanyChangesScreen';
import { CompanyScreen } from '../companies/CompanyScreen';
import { DashboardScreen } from '../dashboard/DashboardScreen';
import { HelpCenterScreen } from '../help/HelpCenterScreen';
import {
  changePath,
  companyChangesPath,
  companyPath,
  parseAppPath,
  sectionPath,
  settingsTabPath,
  watchlistPath,
  type ParsedPath,
} from '../links/paths';
import { MonitoredPagesScreen } from '../monitoring/MonitoredPagesScreen';
import { MonitoringActivityScreen } from '../monitoring/MonitoringActivityScreen';
import { ReportsScreen } from '../reports/ReportsScreen';
import { WatchlistScreen } from '../watchlists/WatchlistScreen';
import { WatchlistsScreen } from '../watchlists/WatchlistsScreen';
import { AppFrame } from './AppFrame';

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
      onChoosePlan={() => navigate(settingsTabPath('billing'))}
      onUsage={() => navigate(settingsTabPath('usage'))}
    />
  );
}

function screenFor(
  parsed: ParsedPath,
  query: string,
  settingsScreen: (query: string) => VNode,
  navigate: (path: string) => void,
): VNode {
  const openChange = (changeId: string) => navigate(changePath(changeId));
  if (parsed.section === 'changes' && parsed.changeId !== undefined)
    return (
      <ChangeDetailScreen
        changeId={parsed.changeId}
        onChanges={() => navigate(sectionPath('changes'))}
        onOpenCompany={(companyId) => navigate(companyPath(companyId))}
      />
    );
  if (parsed.section === 'changes') return <ChangesScreen onOpenChange={openChange} />;
  if (parsed.companyId !== undefined && parsed.companyChanges) {
    const companyId = parsed.companyId;
    return (
      <CompanyChangesScreen
        companyId={companyId}
        onCompany={() => navigate(companyPath(companyId))}
        onOpenChange={openChange}
      />
    );
  }
  if (parsed.companyId !== undefined) {
    const companyId = parsed.companyId;
    return (
      <CompanyScreen
        companyId={companyId}
        onCompanies={() => navigate(sectionPath('companies'))}
        onOpenChange={openChange}
        onCompanyChanges={() => navigate(companyChangesPath(companyId))}
      />
    );
  }
  if (parsed.watchlistId !== undefined)
    return (
      <WatchlistScreen
        watchlistId={parsed.watchlistId}
        onWatchlists={() => navigate(sectionPath('watchlists'))}
        onOpenCompany={(companyId) => navigate(companyPath(companyId))}
        onCompanies={() => navigate(sectionPath('companies'))}
      />
    );
  switch (parsed.section) {
    case 'intelligence':
      return <IntelligenceScreen onOpenChange={openChange} />;
    case 'dashboard':
      return dashboard(navigate);
    case 'companies':
      return <CompaniesScreen onOpenCompany={(companyId) => navigate(companyPath(companyId))} />;
    case 'watchlists':
      return <WatchlistsScreen onOpenWatchlist={(id) => navigate(watchlistPath(id))} />;
    case 'pages':
      return <MonitoredPagesScreen onOpenChange={(changeId) => navigate(changePath(changeId))} />;
    case 'activity':
      return <MonitoringActivityScreen onOpenChange={(id) => navigate(changePath(id))} />;
    case 'reports':
      return (
        <ReportsScreen
          search={query}
          onOpenChange={openChange}
          onSearchChange={(search) => navigate(search ? `${sectionPath('reports')}?${search}` : sectionPath('reports'))}
        />
      );
    case 'settings':
      return settingsScreen(query);
    case 'help':
      // The desktop keeps no history: pushing and replacing both just set the path.
      return <HelpCenterScreen articleId={parsed.articleId} search={query} onNavigate={(path) => navigate(path)} />;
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
