// Stands in for the program's native side in Chromium: the page's bridge object forwards every
// command to this process, which answers like the program would, sending service requests to
// the fake service with the same header rules as the request executor.

const forwardedHeaders = new Set(['accept', 'content-type', 'authorization', 'x-quorvane-request', 'x-tk-visitor', 'x-tk-session']);
const uuidShape = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

const pageScript = () => {
  const listeners = new Map();
  let nextId = 1;
  // Same shape as the program's injected bridge: invoke, and listen giving an unlisten function.
  window.__QUORVANE__ = Object.freeze({
    async invoke(command, args) {
      const answer = await window.__quorvaneHarnessInvoke(command, args ?? {});
      if (!answer.ok) throw answer.error;
      return answer.value;
    },
    async listen(event, handler) {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return async () => listeners.delete(id);
    },
  });
  window.__quorvaneHarnessEmit = (event, payload) => {
    let delivered = 0;
    for (const [id, entry] of listeners) {
      if (entry.event === event) {
        entry.handler({ event, id, payload });
        delivered += 1;
      }
    }
    return delivered;
  };
};

export async function installFakeBridge(page, service, options = {}) {
  const state = {
    signedIn: false,
    token: null,
    automaticSignIn: false,
    backgroundRunning: true,
    issued: 0,
    opened: [],
    saved: [],
    calls: [],
    // Service requests the page has made: {method, path, query}, in the order asked (a request's
    // arrival at the service can come later, on a busy machine after the test's next step).
    asked: [],
    // Service requests the page has had its answer to: {method, path, query}, in the order answered.
    answered: [],
    ...options.state,
  };
  const issue = async (organization) => {
    state.issued += 1;
    state.token = `e2e-token-${state.issued}`;
    await service.control('token', { token: state.token, organization });
    state.signedIn = true;
  };
  const commands = {
    desktop_config: () => ({
      apiBaseUrl: options.apiBaseUrl === undefined ? service.address : options.apiBaseUrl,
      oauthConfigured: true,
      signedIn: state.signedIn,
      automaticSignIn: state.automaticSignIn,
      backgroundRunning: state.backgroundRunning,
    }),
    sign_in: async () => {
      await issue('org-a');
      return { outcome: 'browser', message: null };
    },
    sign_in_browser: async () => {
      await issue('org-a');
      return null;
    },
    switch_organization: async () => {
      await issue('org-b');
      return null;
    },
    sign_out: () => {
      state.signedIn = false;
      state.token = null;
      state.automaticSignIn = false;
      return { revocation: 'revoked' };
    },
    access_token: () => (state.signedIn ? state.token : null),
    set_automatic_sign_in: ({ enabled }) => {
      state.automaticSignIn = enabled;
      return null;
    },
    set_background_running: ({ enabled }) => {
      state.backgroundRunning = enabled;
      return null;
    },
    open_external: ({ url }) => {
      state.opened.push(url);
      return null;
    },
    save_download: ({ filename, bodyBase64 }) => {
      state.saved.push({ filename, bodyBase64 });
      return `/tmp/${filename}`;
    },
    api_request: async ({ request }) => {
      if (!request.url.startsWith(service.address + '/')) throw 'The request address is outside the API.';
      const { pathname: path, search: query } = new URL(request.url);
      state.asked.push({ method: request.method, path, query });
      const headers = Object.fromEntries(request.headers.filter(([name]) => forwardedHeaders.has(name)));
      const reply = await fetch(request.url, { method: request.method, headers, body: request.body ?? undefined, redirect: 'manual' });
      const bytes = Buffer.from(await reply.arrayBuffer());
      state.answered.push({ method: request.method, path, query });
      const workspace = reply.headers.get('x-quorvane-workspace');
      return {
        status: reply.status,
        contentType: reply.headers.get('content-type') ?? '',
        bodyBase64: bytes.toString('base64'),
        workspaceId: workspace && uuidShape.test(workspace) ? workspace : null,
      };
    },
  };
  await page.exposeFunction('__quorvaneHarnessInvoke', async (command, args) => {
    state.calls.push(command);
    const handler = commands[command];
    if (!handler) return { ok: false, error: `Command ${command} not found` };
    try {
      return { ok: true, value: await handler(args ?? {}) };
    } catch (failure) {
      return { ok: false, error: typeof failure === 'string' ? failure : String(failure) };
    }
  });
  await page.addInitScript(pageScript);
  return {
    state,
    emit: (event, payload) => page.evaluate(([e, p]) => window.__quorvaneHarnessEmit(e, p), [event, payload]),
  };
}
