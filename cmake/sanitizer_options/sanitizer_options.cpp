// The address sanitizer's defaults for every program of a sanitizer build, however it is started
// (ctest, a script, by hand, a test's child process).
//
// intercept_tls_get_addr=0: the driver modules the programs load hold thread-local data, which
// lives in dynamic TLS blocks the C library allocates. The runtime's __tls_get_addr interceptor
// takes a block whose address falls at a particular offset within a page for the layout of an
// old C library and reads the words in front of it as that block's bounds; the leak check at exit
// then scans that garbage range and its tracer dies ("Tracer caught signal 11 ... LeakSanitizer
// has encountered a fatal error") after every test has passed, at random, as a block happens to
// land there. Without the interceptor the blocks are still found through the thread's own
// pointers to them, so no leak goes unseen.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
