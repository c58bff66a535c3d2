/* Preloaded into the shell by run-start.sh: notes when the first embedded asset is decompressed,
 * i.e. when the web view first asks for the page. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void* (*create_fn)(void*, void*, void*);

void* BrotliDecoderCreateInstance(void* alloc, void* free_fn, void* opaque) {
  static int noted = 0;
  if (!noted) {
    noted = 1;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* out = getenv("VELMORA_PROBE_OUT");
    FILE* file = out ? fopen(out, "w") : NULL;
    if (file) {
      fprintf(file, "%lld%09ld\n", (long long)now.tv_sec, now.tv_nsec);
      fclose(file);
    }
  }
  create_fn real = (create_fn)dlsym(RTLD_NEXT, "BrotliDecoderCreateInstance");
  return real(alloc, free_fn, opaque);
}
