import { describeClientOperations } from '../test-support/client-operations';
import { testApiBase as base } from '../test-support/test-host';
import { changeMonitor, retargetMonitor } from './monitor-action-client';

const companyId = '11111111-2222-4333-8444-555555555555';

describeClientOperations('monitor actions', [
  {
    name: 'changeMonitor',
    call: () => changeMonitor(companyId, 'm/1', 'pause'),
    method: 'POST',
    url: `${base}/v1/companies/${companyId}/monitors/m%2F1/pause`,
    body: undefined,
    ok: 'not json',
    result: undefined,
    fallback: 'The monitored page could not be updated.',
  },
  {
    name: 'retargetMonitor correct-url',
    call: () => retargetMonitor(companyId, 'm1', 'correct-url', 'https://acme.example/new'),
    method: 'POST',
    url: `${base}/v1/companies/${companyId}/monitors/m1/correct-url`,
    body: { url: 'https://acme.example/new' },
    ok: undefined,
    result: undefined,
    fallback: 'The URL could not be corrected.',
  },
  {
    name: 'retargetMonitor replace',
    call: () => retargetMonitor(companyId, 'm1', 'replace', 'https://acme.example/other'),
    method: 'POST',
    url: `${base}/v1/companies/${companyId}/monitors/m1/replace`,
    body: { url: 'https://acme.example/other' },
    ok: undefined,
    result: undefined,
    fallback: 'The page could not be replaced.',
  },
]);
