# The libFuzzer targets, each fuzz_<name>.cpp with its seeds in corpus/<name>; read by the fuzz
# build and by the tests that smoke each target.
set(YENLO_FUZZERS appconfig save prefs package scene driver puppet tables sdkcallback)
