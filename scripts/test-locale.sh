# Sourced (by sh or bash) before tests: every run in one locale and time zone, whatever the
# machine's. The interface formats numbers and dates by them, Chromium and GTK choose their
# language by them, and a test's expected text is written for this one.
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC
unset LANGUAGE
