#pragma once
// The server's headers, as C. Every source file of the extension includes this first, for
// postgres.h must come before any other header.
//
// Code that runs between the server's calls keeps to plain data: ereport(ERROR) leaves by
// longjmp, which skips destructors, so no object with one lives in a frame it may cross.

extern "C" {
// postgres.h comes before every other header of the server; kept out of the sorted block.
// clang-format off
#include <postgres.h>
// clang-format on

#include <access/htup_details.h>
#include <catalog/pg_enum.h>
#include <fmgr.h>
#include <mb/pg_wchar.h>
#include <utils/builtins.h>
#include <utils/lsyscache.h>
#include <utils/syscache.h>
}
