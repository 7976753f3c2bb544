// The mark by which the server knows the library was built for its version.
#include "postgresql/server_headers.h"

extern "C" {
PG_MODULE_MAGIC;
}
