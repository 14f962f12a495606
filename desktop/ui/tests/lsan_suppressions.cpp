// What the leak checker of sanitized builds is not to report for this test program. Qt 6.4
// never frees, at the end of the process, the images that Image items loaded and the
// textures the scene graph made of them (a window with one Image on it alone shows this);
// no code of ours holds or can release them. The suppressions name Qt's frames, which the
// leak checker sees only with the full unwinder (Qt is built without frame pointers).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __asan_default_options();

extern "C" const char* __lsan_default_suppressions() {
  return "leak:QQuickPixmap::load\n"
         "leak:QSGRenderContext::textureForFactory\n";
}

extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
