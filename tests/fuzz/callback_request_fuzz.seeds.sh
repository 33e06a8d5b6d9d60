#!/usr/bin/env bash
# Seeds: callback requests of each kind the listener tells apart.
set -euo pipefail
out=${1:?}
s=Zk3uQ2l-b_Hn5xVjRr8mYc1TfW4gEiPo6dLsKqAS7a0
printf 'GET /callback?code=abc&state=%s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' "$s" > "$out/ok"
printf 'GET /callback?state=%s&code=a%%2Fb+c HTTP/1.1\r\n\r\n' "$s" > "$out/escaped"
printf 'GET /callback?error=access_denied HTTP/1.1\r\n\r\n' > "$out/denied"
printf 'POST /callback HTTP/1.1\r\nContent-Length: 0\r\n\r\n' > "$out/post"
printf 'GET /favicon.ico HTTP/1.1\r\n\r\n' > "$out/icon"
printf 'GET /callback?code=%%C3%%A9&code=x&state= HTTP/1.1\r\n\r\n' > "$out/repeated"
