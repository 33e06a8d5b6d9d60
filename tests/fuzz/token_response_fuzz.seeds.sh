#!/usr/bin/env bash
# Seeds: token replies in both forms and error replies.
set -euo pipefail
out=${1:?}
printf '%s' '{"access_token":"at","refresh_token":"rt","expires_in":3600,"token_type":"Bearer"}' > "$out/object"
printf '%s' '["at",null,3600,null]' > "$out/array"
printf '%s' '{"access_token":"at","expires_in":1,"scope":["a",{"b":null}]}' > "$out/extra"
printf '%s' '{"error":"invalid_grant","error_description":"x"}' > "$out/error"
printf '%s' '{"access_token":"a\u00a0t","expires_in":18446744073709551615}' > "$out/limits"
