// Test module with an application-style file name (Probe13.arx), which the
// loader does not map.
extern "C" __attribute__((visibility("default"))) int probeAnswer() {
    return 13;
}
