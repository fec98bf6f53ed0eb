/* Preloaded into the processes of the sanitizer test run: libraries are never unloaded, so
   LeakSanitizer still scans the data of the plugins SDL and Mesa load and unload (the
   libGL driver, libdbus) and names their frames, instead of reporting as leaks the blocks
   that only an unloaded library pointed to, in frames of no module. Not built with the
   sanitizers, as it also loads into programs that are not (bash, Xvfb). */
int dlclose(void *handle) {
  (void)handle;
  return 0;
}
