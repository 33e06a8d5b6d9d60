import type { HelpArticle, HelpBlock, HelpCatalog, HelpCatalogSource } from './help-types';

// The built-in documentation. Paragraphs and list items may link to another article with
// [link text](article-id).

const p = (text: string): HelpBlock => ({ type: 'p', text });
const h2 = (text: string): HelpBlock => ({ type: 'h2', text });
const ul = (...items: string[]): HelpBlock => ({ type: 'ul', items });
const ol = (...items: string[]): HelpBlock => ({ type: 'ol', items });

const article = (
  id: string,
  categoryId: string,
  title: string,
  description: string,
  related: string,
  ...blocks: HelpBlock[]
): HelpArticle => ({ id, categoryId, title, description, related: related.split(' '), blocks });

const categories = [
  ['getting-started', 'Getting Started', 'What Quorvane keeps, and how a workspace is organized.'],
  ['monitoring', 'Monitoring', 'How pages are checked, paused, and reviewed.'],
  ['watchlists', 'Watchlists', 'Collections of companies inside a workspace.'],
  ['changes', 'Changes & Evidence', 'Observations, retained changes, and how to compare them.'],
  ['intelligence', 'Quorvane Intelligence', 'What a reading means, and what it does not decide.'],
  ['geographic', 'Geographic Capture', 'Optional captures from a selected country.'],
  ['reports', 'Reports', 'Period summaries, exports, and how the counts are defined.'],
  ['billing', 'Billing & Usage', 'Plans, trials, allowances, and retention.'],
  ['desktop', 'macOS Desktop', 'Install, sign in, and update Quorvane for Mac.'],
  ['troubleshooting', 'Troubleshooting', 'What to check when a page, change, or sign-in does not look right.'],
].map(([id, title, description]) => ({ id, title, description }));

const articles: HelpArticle[] = [
  article(
    'what-quorvane-does',
    'getting-started',
    'What Quorvane does',
    'Quorvane watches public pages of the companies you follow and keeps evidence of every change.',
    'observation-and-change understanding-the-dashboard what-intelligence-analyzes',
    p(
      'Quorvane checks the public web pages you choose to monitor, such as pricing, product and careers pages of other companies. Each check captures the page as the service saw it: a screenshot, the rendered text, the page source and a structured extraction.',
    ),
    p(
      'When a capture differs from the one before it, the service keeps both as [observations and a change](observation-and-change). You can open every change, see the text difference and the screenshots side by side, and download the evidence.',
    ),
    p(
      'Quorvane Intelligence can add a short reading of what a change may mean. Readings are kept apart from the observed facts, so you can always tell what was seen from what was interpreted.',
    ),
  ),
  article(
    'organizations-and-workspaces',
    'getting-started',
    'Organizations and workspaces',
    'Everything you see belongs to the organization you are signed in to.',
    'plans-and-trials signing-in-on-mac authentication-problems',
    p(
      'An organization is the account your team shares. Its workspace holds the companies, websites, monitored pages, changes, watchlists and reports that everyone in the organization sees.',
    ),
    p(
      'This desktop is signed in to one organization at a time. Every screen shows the data of that organization only, and the subscription, allowances and usage shown in Settings are that organization’s.',
    ),
    p(
      'To work with another organization, open Settings, choose Organization and then Switch organization. The choice is made in your browser; when it is done, Quorvane reloads every screen with the new organization’s data.',
    ),
    p(
      'Members, roles and profile details are managed on the Quorvane website. Some actions, such as archiving a company or changing a geographic schedule, are offered only to members who may manage them.',
    ),
  ),
  article(
    'adding-companies-and-pages',
    'getting-started',
    'Adding companies and monitored pages',
    'Add a company, give it its websites, then choose the pages to monitor.',
    'how-monitoring-works what-watchlists-are monitoring-and-capture-allowances',
    h2('Add a company'),
    ol(
      'Open Companies in the sidebar.',
      'Choose Add Company, type the company’s name and choose Add Company again.',
      'The company opens at the head of the list; choose it to see its details.',
    ),
    h2('Add websites and pages'),
    ol(
      'On the company’s page, choose Add Website and enter the website’s domain, for example example.com.',
      'On the website, choose Discover Pages, then Add monitored pages to see what was found.',
      'Select the pages you want to follow and choose Monitor Selected.',
    ),
    p(
      'Each monitored page takes one monitoring slot of your plan; see [allowances](monitoring-and-capture-allowances) for how slots are counted.',
    ),
    p(
      'To follow a group of companies together, collect them in [watchlists](what-watchlists-are). A company can be in any number of watchlists.',
    ),
  ),
  article(
    'understanding-the-dashboard',
    'getting-started',
    'Understanding the Dashboard',
    'The Dashboard summarises the last seven days of your workspace.',
    'detected-changes what-intelligence-analyzes report-metrics',
    p(
      'The Dashboard is the first screen after sign-in. Everything on it covers the last seven days of the organization you are signed in to.',
    ),
    ul(
      'Four figures at the top summarise monitoring and changes in the period.',
      'Recent meaningful changes show a before and after glimpse of each page.',
      'Monitored companies show a small activity line each.',
      'Charts show the kinds of change and the activity of each day, and a list shows recent activity.',
    ),
    p(
      'While the workspace has no subscription, a welcome panel above the figures explains how to start one. The Geographic Capture card shows whether captures from other countries are available.',
    ),
    p(
      'Quorvane remembers the Dashboard until you sign out or switch organization, so coming back shows it at once while it refreshes.',
    ),
  ),
  article(
    'how-monitoring-works',
    'monitoring',
    'How website monitoring works',
    'Each monitored page is captured on a schedule and compared with its last capture.',
    'monitoring-intervals check-now observation-and-change',
    p(
      'The first capture of a page is its baseline. Later checks capture the page again and compare it with the last retained capture.',
    ),
    p(
      'The service retains observations of the page, and records a change whenever a retained observation differs from the one before it. A check that finds no difference is counted as a check, but no change appears.',
    ),
    p(
      'Monitored Pages lists every page of the workspace with its state, the result of its latest check and the times of its last check and last change. Monitoring Activity lists every check attempt of the organization.',
    ),
    p(
      'Checks run on the Quorvane service, not on your computer: pages are monitored whether or not this program is open.',
    ),
  ),
  article(
    'monitoring-intervals',
    'monitoring',
    'Monitoring intervals',
    'How often a page is checked depends on your plan.',
    'check-now plans-and-trials monitoring-and-capture-allowances',
    p(
      'The service checks active monitored pages at the interval of your organization’s plan. Settings, Billing & Subscription shows the interval of each plan.',
    ),
    p(
      'Each check uses monitoring captures from your plan’s allowance. A shorter interval gives earlier changes and uses more captures.',
    ),
    p(
      'When you need a page checked sooner, use [Check now](check-now) on Monitored Pages or on the company’s website.',
    ),
  ),
  article(
    'check-now',
    'monitoring',
    'Check now',
    'Ask the service to check one page, or several pages, right away.',
    'how-monitoring-works failed-checks monitoring-and-capture-allowances',
    p('Check now queues an immediate check of an active page. A page without a baseline gets its baseline first.'),
    ul(
      'The button reads Checking… while the check is queued or running.',
      'After a failed check it reads Retry.',
      'It is not offered for paused or archived pages, and it is disabled when you may not manage monitoring or the page cannot be checked yet.',
    ),
    p(
      'A check now uses a monitoring capture like any scheduled check. Its result appears on the page’s row and in its Capture History.',
    ),
  ),
  article(
    'pausing-and-archiving',
    'monitoring',
    'Pausing, resuming, archiving, and restoring',
    'Stop monitoring a page for a while, or put it away with its history.',
    'monitoring-history monitoring-paused adding-companies-and-pages',
    p('The menu of a monitored page offers the lifecycle actions. Each asks you to confirm first.'),
    ul(
      'Pause stops monitoring. The history remains available, and the page no longer uses a monitoring slot.',
      'Resume starts monitoring again and uses one monitoring slot. Earlier history stays in place.',
      'Archive puts the page away with its history and frees its slot.',
      'Restore brings an archived page back without restarting its monitoring; resume it when you need it.',
    ),
    p(
      'Archiving a company stops monitoring of all its active pages. Restoring the company does not restart monitoring: its pages stay paused.',
    ),
    p(
      'Correct URL replaces the address of a page that has no retained observations yet. Replace Page archives the page with its history and creates a new monitored page for the new address when a slot is free.',
    ),
  ),
  article(
    'monitoring-history',
    'monitoring',
    'Monitoring history and evidence retention',
    'Every capture of a page stays in its Capture History for the retention period.',
    'historical-evidence retention failed-checks',
    p(
      'Open Capture History from the menu of a monitored page to see every capture of that page, newest first. It refreshes by itself while it is open.',
    ),
    ul(
      'Show all captures, standard ones or geographic ones, and filter geographic captures by country.',
      'Each capture offers its screenshot and evidence files.',
      'A capture that produced a change links to that change.',
    ),
    p(
      'Monitoring Activity shows the same kind of record for the whole organization. Captures older than your plan’s retention period are removed by the service.',
    ),
  ),
  article(
    'failed-checks',
    'monitoring',
    'Failed checks and troubleshooting',
    'A failed check means the service could not capture the page this time.',
    'checks-failing check-now monitoring-history',
    p(
      'A page whose latest check failed shows Check failed on its row, with the service’s message when there is one. Its earlier history is not affected.',
    ),
    p(
      'Common causes include a page that no longer exists, a site that refuses automated visits, or a page that did not load in time. Use Retry to check it again.',
    ),
    p('When a page keeps failing, follow the steps in [Website checks failing](checks-failing).'),
  ),
  article(
    'what-watchlists-are',
    'watchlists',
    'What Watchlists are',
    'A watchlist is a named collection of companies in your workspace.',
    'watchlists-and-companies creating-watchlists pages-and-watchlists',
    p(
      'Watchlists let you group the companies you care about, for example direct competitors or companies of one market. Open Watchlists in the sidebar to see them, each with its number of companies and the date it was last updated.',
    ),
    p(
      'A company can belong to any number of watchlists. Deleting a watchlist leaves its companies, their pages and their history in place.',
    ),
  ),
  article(
    'watchlists-and-companies',
    'watchlists',
    'How Watchlists differ from Companies',
    'Companies hold websites and pages; watchlists only group companies.',
    'what-watchlists-are adding-companies-and-pages pages-and-watchlists',
    p(
      'A company is what Quorvane monitors: it has websites, and its websites have monitored pages. Every company belongs to the workspace once.',
    ),
    p(
      'A watchlist is only a grouping. Adding a company to a watchlist or removing it changes nothing about its monitoring.',
    ),
    p('Only active companies can be added to a watchlist. Add new companies on the Companies screen first.'),
  ),
  article(
    'creating-watchlists',
    'watchlists',
    'Creating and organizing Watchlists',
    'Create a watchlist, add companies to it, rename it or delete it.',
    'what-watchlists-are watchlists-and-companies',
    ol(
      'Open Watchlists and choose Create Watchlist.',
      'Enter a name (up to 120 characters) and, if you like, a description, then choose Create. The new watchlist opens.',
      'Choose Add Company, pick a company and choose Add. Repeat for each company.',
      'Use Remove beside a company to take it out, Edit to rename the watchlist, and Delete to delete it.',
    ),
    p(
      'Companies in a watchlist are listed by name. Each name opens the company, where you find its websites and [monitored pages](pages-and-watchlists).',
    ),
  ),
  article(
    'pages-and-watchlists',
    'watchlists',
    'How monitored pages relate to Watchlists',
    'Watchlists hold companies; their pages stay with the company.',
    'adding-companies-and-pages what-watchlists-are how-monitoring-works',
    p(
      'A watchlist does not hold pages. The pages of a company in a watchlist are the company’s monitored pages, managed on the company’s screen and on Monitored Pages.',
    ),
    p('Pausing or archiving a page has no effect on watchlists, and a watchlist uses no monitoring slots.'),
  ),
  article(
    'detected-changes',
    'changes',
    'Understanding detected changes',
    'A change records that a page differed from its previous retained capture.',
    'observation-and-change comparing-versions what-intelligence-analyzes',
    p(
      'Changes lists the retained differences of all pages of your workspace, newest first; a company’s Changes shows those of one company. Each row names the companies, the page address, the date and what changed, such as the text or the layout.',
    ),
    p(
      'Opening a change shows its facts, the text difference, the before and after screenshots, the evidence files and any structured changes, such as a price or a plan name.',
    ),
    p('When [Intelligence](what-intelligence-analyzes) has read the change, its analysis appears below the evidence.'),
  ),
  article(
    'observation-and-change',
    'changes',
    'Observation versus change',
    'An observation is one retained capture; a change is the difference between two.',
    'what-quorvane-does historical-evidence observed-and-interpreted',
    p(
      'An observation is what the service saw at one moment: the address it asked for, the address it ended on, the HTTP status and the captured content.',
    ),
    p(
      'A change always joins two observations of the same page: the one before and the one after. It says only that the page differed, and how.',
    ),
    p(
      'Every change is backed by the evidence of both observations, so what a change says can always be checked against what the service saw.',
    ),
  ),
  article(
    'historical-evidence',
    'changes',
    'Historical evidence and snapshots',
    'Each observation keeps its screenshot, text, source and extraction.',
    'comparing-versions retention monitoring-history',
    p(
      'On a change, each of the two observations offers its evidence: Screenshot, Rendered text, HTML source, Extraction and Evidence package, which holds all of them in one file.',
    ),
    p(
      'Downloads are saved in your Downloads folder. When a file of the same name is already there, Quorvane saves the new one under a free name instead of replacing it.',
    ),
    p(
      'Evidence is kept for your plan’s retention period. After that, the change stays listed but its files may no longer be available.',
    ),
  ),
  article(
    'comparing-versions',
    'changes',
    'Comparing website versions',
    'Read a change through its text difference and its screenshots.',
    'detected-changes historical-evidence observation-and-change',
    p(
      'The text difference shows removed lines and added lines of the page’s rendered text, so wording, prices and links that changed stand out.',
    ),
    p(
      'The before and after screenshots sit side by side (one above the other in a narrow window). Open a screenshot to see it in full and zoom in; Escape closes it.',
    ),
    p('Structured changes list facts the service extracted, such as a price that went from one value to another.'),
  ),
  article(
    'what-intelligence-analyzes',
    'intelligence',
    'What Intelligence analyzes',
    'Intelligence reads retained changes and says what they may mean for the business.',
    'observed-and-interpreted intelligence-limits detected-changes',
    p(
      'Quorvane Intelligence looks at the evidence of a retained change: the text difference, the screenshots and the structured changes.',
    ),
    p(
      'Each reading has an importance (critical, important or interesting), a category, a confidence, a title, a summary and an analysis. Readings of one change are shown by importance.',
    ),
    p(
      'The Intelligence screen lists recent readings of the whole workspace, and each change shows its own under Analysis, with its state, such as Queued for analysis or Analysis complete.',
    ),
  ),
  article(
    'observed-and-interpreted',
    'intelligence',
    'Observed changes versus AI interpretations',
    'Every reading says whether it records an observed fact or an interpretation.',
    'what-intelligence-analyzes significance-and-confidence observation-and-change',
    p(
      'A reading marked Observed change only restates what the evidence shows, such as a price that changed. It explains What changed.',
    ),
    p(
      'A reading marked AI interpretation suggests what the change may mean. It explains the Potential business significance.',
    ),
    p(
      'The diff, screenshots and structured changes are the evidence. An interpretation is a reading of that evidence, never a replacement for it.',
    ),
  ),
  article(
    'significance-and-confidence',
    'intelligence',
    'Significance and confidence',
    'Importance says how much a reading may matter; confidence, how sure it is.',
    'intelligence-limits observed-and-interpreted',
    p(
      'Importance is Critical, Important or Interesting. Critical readings are drawn in a warning colour and come first.',
    ),
    p(
      'Confidence is Low, Medium or High. It reflects how clearly the evidence supports the reading, not how important the change is.',
    ),
    p(
      'Use both together: a critical reading with low confidence is worth checking against the evidence before acting on it.',
    ),
  ),
  article(
    'intelligence-limits',
    'intelligence',
    'What Intelligence can and cannot conclude',
    'Readings describe public pages; they do not know a company’s intentions.',
    'observed-and-interpreted significance-and-confidence intelligence-allowances',
    p(
      'Intelligence sees only what the monitored pages showed. It cannot know why a company made a change, what it plans next, or what happens off its public website.',
    ),
    p(
      'A change may have no product interpretation at all, for example a fixed typo. The change then shows Analysis complete without readings.',
    ),
    p(
      'Treat readings as a starting point for your own judgement, and check the evidence of the change before relying on one.',
    ),
  ),
  article(
    'intelligence-allowances',
    'intelligence',
    'Intelligence usage allowances',
    'Your plan includes a number of Intelligence analyses.',
    'monitoring-and-capture-allowances plans-and-trials intelligence-limits',
    p(
      'Each analysis of a change uses one Intelligence analysis from your organization’s allowance. Settings, Usage & Limits shows how many have been used.',
    ),
    p(
      'When the allowance is used up, new changes are still recorded with all their evidence, but they are not analysed until the allowance allows it again.',
    ),
    p('The allowance belongs to the plan. See Billing & Subscription in Settings to change plans.'),
  ),
  article(
    'what-geographic-capture-does',
    'geographic',
    'What Geographic Capture does',
    'See a monitored page the way it is served in another country.',
    'regions-and-capture geographic-comparisons geographic-allowances',
    p(
      'Some sites show other prices, offers or languages by country. Geographic Capture captures a monitored page from a country you choose.',
    ),
    p(
      'Each capture gives the same evidence as a standard check: screenshot, rendered text, page source and extraction. When the page differs from that country’s baseline, a change is recorded.',
    ),
    p('Geographic Capture needs the add-on. Open it from the menu of a monitored page.'),
  ),
  article(
    'regions-and-capture',
    'geographic',
    'Available regions and capture modes',
    'Capture once from a country, or on a schedule.',
    'what-geographic-capture-does geographic-issues geographic-allowances',
    p(
      'The Geographic Capture panel lists the countries the service can capture from. Choose one under One-time capture and choose Capture from selected country.',
    ),
    p(
      'Under Scheduled monitoring, add a country with its own interval, such as every 12 hours. Schedules can be paused and resumed, and do not use an extra page slot.',
    ),
    p(
      'The panel shows the estimated monthly captures of the current schedules, and every capture with its status. Completed captures also appear in Capture History.',
    ),
  ),
  article(
    'geographic-comparisons',
    'geographic',
    'Geographic comparisons',
    'Geographic changes compare a page with its own baseline in the same country.',
    'comparing-versions what-geographic-capture-does historical-evidence',
    p(
      'Each country has its own baseline. A capture from a country is compared with the last retained capture from that same country, never with another country’s.',
    ),
    p('A change from a geographic capture says From and the country in the change list and on the change.'),
    p(
      'To compare two countries, open the screenshots of their captures from the Geographic Capture panel or from Capture History.',
    ),
  ),
  article(
    'geographic-allowances',
    'geographic',
    'Capture allowances and add-ons',
    'Geographic captures use their own monthly allowance.',
    'geographic-addons monitoring-and-capture-allowances what-geographic-capture-does',
    p(
      'Every geographic capture, one-time or scheduled, uses one capture from the geographic allowance. The panel and the Dashboard card show what is used and what remains.',
    ),
    p('The allowance comes with the Geographic Capture [add-on](geographic-addons) of your subscription.'),
    p('When the allowance is used up, no new captures can be queued until more are available.'),
  ),
  article(
    'report-ranges',
    'reports',
    'Report date ranges and company filters',
    'Choose the period and, if you like, one company.',
    'executive-summaries report-metrics understanding-the-dashboard',
    p(
      'Reports covers 7 days, 30 days or 90 days back from today, or a Custom range of calendar dates with From and To.',
    ),
    p('The Company filter limits the report to one company; All companies covers the whole workspace.'),
    p(
      'The service computes the report for the period you choose. Below it, scheduled reports can generate the same report daily, weekly or monthly.',
    ),
  ),
  article(
    'executive-summaries',
    'reports',
    'Executive summaries',
    'Six counts that summarise monitoring in the period.',
    'report-metrics csv-and-pdf report-ranges',
    p(
      'The executive summary opens the report with six figures: pages monitored, checks performed, failed checks, changes detected, Intelligence findings and geographic captures.',
    ),
    p(
      'Below it come the monitoring activity by day, the retained changes with their findings, the Intelligence findings and the geographic captures.',
    ),
    p('Long sections list their first rows only; the summary counts always include every matching row.'),
  ),
  article(
    'csv-and-pdf',
    'reports',
    'CSV export and printing to PDF',
    'Take a report out of Quorvane as a spreadsheet or a document.',
    'executive-summaries report-ranges report-metrics',
    p('Export CSV saves the report’s data as a CSV file in your Downloads folder.'),
    p(
      'Print opens the system’s print dialog for the report. Choose to print to a file there to keep a PDF; the navigation and toolbars are left out, and the [executive summary](executive-summaries) comes first.',
    ),
    p('Generated scheduled reports offer the same two actions for each run.'),
  ),
  article(
    'report-metrics',
    'reports',
    'Understanding report metrics',
    'What each count of a report includes.',
    'executive-summaries monitoring-history detected-changes',
    ul(
      'Pages monitored: pages monitored for any part of the period, including pages whose monitoring has since ended.',
      'Checks performed: completed and failed page checks; baselines and skipped attempts are omitted.',
      'Failed checks: checks that could not capture the page.',
      'Changes detected: retained differences.',
      'Intelligence findings: stored readings; a report does not request new analysis.',
      'Geographic captures: captures requested from other countries.',
    ),
    p('The Dashboard uses the last seven days; a report uses the period you choose, so their figures differ.'),
  ),
  article(
    'plans-and-trials',
    'billing',
    'Subscription plans and trials',
    'A base plan with a 14-day trial, and an optional add-on.',
    'monitoring-and-capture-allowances enterprise organizations-and-workspaces',
    p(
      'Each organization has one subscription: a base plan that includes a 14-day trial, and the optional Geographic Capture add-on.',
    ),
    p(
      'Settings, Billing & Subscription shows the current plan and its state. Choosing a plan or managing payment opens the service’s secure checkout or billing portal in your browser.',
    ),
    p(
      'The plan sets the allowances, the monitoring interval and the retention period. The service applies them; this program only shows them.',
    ),
  ),
  article(
    'monitoring-and-capture-allowances',
    'billing',
    'Monitoring and capture allowances',
    'How monitored pages, captures and analyses are counted.',
    'plans-and-trials intelligence-allowances geographic-allowances',
    p(
      'Your plan allows a number of monitored pages (slots), monitoring captures and Intelligence analyses. Settings, Usage & Limits shows each with its use.',
    ),
    p(
      'An active page uses one slot; paused and archived pages use none. Every check, scheduled or Check now, uses a capture.',
    ),
    p(
      'When more pages are active than the plan allows, Monitored Pages says how many to pause or archive before adding or resuming pages. History stays available.',
    ),
  ),
  article(
    'retention',
    'billing',
    'Retention periods',
    'How long observations and evidence are kept.',
    'historical-evidence monitoring-history plans-and-trials',
    p('The plan sets how long the service keeps observations, captures and their evidence files.'),
    p(
      'Older captures are removed from Capture History and Monitoring Activity. Reports of periods outside retention may show counts without their content.',
    ),
    p('Download evidence you need to keep longer; downloaded files stay on your computer.'),
  ),
  article(
    'geographic-addons',
    'billing',
    'Geographic Capture add-ons',
    'The add-on that enables captures from other countries.',
    'geographic-allowances what-geographic-capture-does plans-and-trials',
    p('Geographic Capture is an add-on to the base plan. It brings a monthly allowance of geographic captures.'),
    p('Add it in Settings, Billing & Subscription; checkout opens in your browser.'),
    p(
      'Without the add-on no geographic captures can be queued; the Geographic Capture card of the Dashboard then leads to Billing & Subscription.',
    ),
  ),
  article(
    'enterprise',
    'billing',
    'Enterprise accounts',
    'Larger allowances and terms are arranged with Quorvane.',
    'plans-and-trials monitoring-and-capture-allowances organizations-and-workspaces',
    p(
      'Organizations that need more pages, captures or analyses than the listed plans can arrange an enterprise account with Quorvane.',
    ),
    p(
      'An enterprise account works like any other: its allowances appear in Usage & Limits and the service applies them.',
    ),
    p(
      'An enterprise account is billed outside the checkout, so Billing & Subscription shows its state but offers no plan cards.',
    ),
  ),
  article(
    'installing-macos',
    'desktop',
    'Installing Quorvane for Mac',
    'Install the desktop program and sign in for the first time.',
    'signing-in-on-mac updating-macos',
    ol(
      'Get the Quorvane desktop program built for your computer. It is one program with its interface built in.',
      'Start Quorvane. The sign-in screen appears.',
      'Choose Sign in. Your default browser opens the Quorvane sign-in page.',
      'Sign in there. The browser hands the sign-in back to Quorvane, which opens the Dashboard.',
    ),
    p(
      'This build runs on a Linux desktop. It keeps your sign-in in the desktop’s keyring (Secret Service, such as GNOME Keyring), shows desktop notifications through the notification server, and shows a status-bar icon where the desktop offers one.',
    ),
  ),
  article(
    'signing-in-on-mac',
    'desktop',
    'Signing in and switching organizations',
    'Sign-in happens in your browser; Quorvane keeps it in the keyring.',
    'automatic-sign-in organizations-and-workspaces authentication-problems',
    p(
      'Sign in opens your default browser. After you sign in there, the browser returns to Quorvane through a private address on this computer, and the desktop is signed in.',
    ),
    p(
      'To change organization, open Settings, Organization, and choose Switch organization. Your browser opens again to make the choice; Quorvane then reloads its screens.',
    ),
    p('Sign out ends the sign-in on this computer, removes it from the keyring and asks the service to revoke it.'),
  ),
  article(
    'automatic-sign-in',
    'desktop',
    'Automatic sign-in and Keychain behavior',
    'Let Quorvane restore your sign-in when it starts.',
    'signing-in-on-mac authentication-problems',
    p(
      'Turn on Sign me in automatically when Quorvane starts, on the sign-in screen or in Settings, My Account. Quorvane then restores the saved sign-in at start instead of showing the sign-in screen.',
    ),
    p(
      'The saved sign-in lives in the desktop’s keyring. When the keyring is locked, your desktop may ask for its password first; if access is refused, Quorvane says so and you can sign in again.',
    ),
    p('Signing out turns automatic sign-in off. For more, see [Authentication problems](authentication-problems).'),
  ),
  article(
    'updating-macos',
    'desktop',
    'Updating the application',
    'Replace the program with a newer build; your settings stay.',
    'installing-macos signing-in-on-mac',
    p('Quorvane does not update itself. To update, quit Quorvane and replace the program with the newer build.'),
    p(
      'Your sign-in stays in the keyring, and your settings stay in ~/Library/Application Support/io.quorvane.app/ in your home folder, so the new version starts signed in.',
    ),
    p(
      'Quit from the status-bar icon or the application menu before replacing the program; closing the window leaves it running in the background.',
    ),
  ),
  article(
    'checks-failing',
    'troubleshooting',
    'Website checks failing',
    'What to do when a page keeps showing Check failed.',
    'failed-checks check-now monitoring-paused',
    ol(
      'Open the page’s address in your browser to see whether it still exists.',
      'Read the message on the page’s row and the failed attempts in its Capture History.',
      'If the page moved, use Correct URL (before its first retained observation) or Replace Page.',
      'Choose Retry to check it again.',
    ),
    p('Some sites refuse automated visits. If a page never succeeds, pause it so that it does not use a slot.'),
  ),
  article(
    'missing-changes',
    'troubleshooting',
    'Missing or delayed changes',
    'Why a change you expected has not appeared yet.',
    'observation-and-change monitoring-intervals how-monitoring-works',
    ul(
      'The page has not been checked since it changed: wait for the next interval or use Check now.',
      'The difference was not meaningful, so no change was retained.',
      'The page is paused or archived, or its latest check failed.',
      'The change is on another page of the site that is not monitored.',
    ),
    p('Changes appear in the lists when the service has retained them; the screens refresh when you open them.'),
  ),
  article(
    'monitoring-paused',
    'troubleshooting',
    'Monitoring paused or unavailable',
    'Why a page is paused, and how to resume it.',
    'pausing-and-archiving plans-and-trials monitoring-and-capture-allowances',
    p(
      'A page is paused when someone paused it, when its company was archived and then restored, or when the page itself was restored from the archive: restoring never restarts monitoring.',
    ),
    p('Resume it from the page’s menu. Resuming needs a free monitoring slot and permission to manage monitoring.'),
    p('If the workspace is over its slot limit, pause or archive other pages first, or change plan.'),
  ),
  article(
    'geographic-issues',
    'troubleshooting',
    'Geographic Capture issues',
    'What to check when a geographic capture does not run.',
    'regions-and-capture geographic-allowances geographic-addons',
    ul(
      'The subscription has no Geographic Capture add-on.',
      'The geographic allowance is used up for this month.',
      'A capture from the same country is still queued or processing.',
      'The page is not active, or you may not manage captures.',
      'The capture failed: use Retry beside it.',
    ),
    p('When the panel says it could not be loaded, close it and open it again.'),
  ),
  article(
    'authentication-problems',
    'troubleshooting',
    'Authentication problems',
    'What to do when signing in does not complete.',
    'organizations-and-workspaces automatic-sign-in signing-in-on-mac',
    p(
      'If the browser did not open, check that your desktop has a default web browser. If you closed the browser without signing in, choose Sign in again.',
    ),
    p(
      'If Quorvane cannot read the saved sign-in, unlock your keyring or sign in again; the keyring must be running in your desktop session.',
    ),
    p(
      'If signing out says the sign-in grant could not be revoked, this computer is signed out all the same and its saved sign-in is gone.',
    ),
  ),
];

export const helpCatalog: HelpCatalog = { categories, articles };

export const builtInHelp: HelpCatalogSource = { load: () => helpCatalog };
