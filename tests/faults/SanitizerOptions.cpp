// AddressSanitizer keeps up to 256 MB of freed memory in quarantine, which
// would show as resident memory in the bounded-memory checks. A small
// quarantine keeps those checks about our memory, not the sanitizer's.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
