// Test module that a request for "xyz.dll" finds: a counter whose value shows
// whether two loaders share one copy.
namespace {
int g_calls = 0;
} // namespace

extern "C" __attribute__((visibility("default"))) int xyzNextCall() {
    return ++g_calls;
}
