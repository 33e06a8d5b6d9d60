const visitorPattern = /^v_[A-Za-z0-9]{6,64}$/;
const sessionPattern = /^s_[A-Za-z0-9]{6,64}$/;

// The tracker leaves its ids in local storage; a session entry that is not JSON means the
// storage is not what we expect, so neither id is sent.
export function analyticsIds(): { visitor: string | null; session: string | null } {
  try {
    const storage = window.localStorage;
    const visitorText = storage.getItem('tk_vid');
    const sessionText = storage.getItem('tk_sid');
    const sessionRecord: unknown = sessionText === null ? null : JSON.parse(sessionText);
    const sessionId =
      typeof sessionRecord === 'object' && sessionRecord !== null ? (sessionRecord as { id?: unknown }).id : null;
    return {
      visitor: visitorText !== null && visitorPattern.test(visitorText) ? visitorText : null,
      session: typeof sessionId === 'string' && sessionPattern.test(sessionId) ? sessionId : null,
    };
  } catch {
    return { visitor: null, session: null };
  }
}
