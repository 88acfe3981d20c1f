# Sourced by the test scripts: run-time options of the sanitizers named in $1 (as T47_SANITIZE).
# Reports fail the test that caused them; the leak and thread suppressions hold system libraries
# only.
t47_sanitizer_env() {
  local sanitize="$1" root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  if [[ "$sanitize" == *address* ]]; then
    # libxkbcommon-x11 hands strndup a buffer without a terminating zero, which is allowed; the
    # strict check of strndup's interceptor would report it on every start under an X server.
    export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:intercept_strndup=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  fi
  if [[ "$sanitize" == *undefined* ]]; then
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  fi
  if [[ "$sanitize" == *thread* ]]; then
    # Every report is printed (not only the first) and the test then exits with 66.
    export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp:second_deadlock_stack=1:print_suppressions=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
  fi
}
