// A tiny program that stands in for the program being updated: each start
// appends a line with its own path to the file named by VANTREL_PROBE_LOG.
#include <cstdio>
#include <cstdlib>

int main(int, char** argv) {
  if (const char* log = std::getenv("VANTREL_PROBE_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "started %s\n", argv[0]);
      std::fclose(f);
    }
  }
  return 0;
}
