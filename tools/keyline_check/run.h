#pragma once
// The one context of a run: what every file is checked with and reported into, and the
// threads and storage its ring is given.

#include "tools/keyline_check/parallel/pool.h"
#include "tools/keyline_check/parallel/workspace.h"
#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/report/printer.h"
#include "tools/keyline_check/verdict/line_checker.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

struct Run {
  const BlockRun& check;
  OutputBuffer& out;
  OutputBuffer& messages;
  Printer& printer;  // the run's own, for the summary
  Tally& tally;
  Workspace& workspace;
  Pool& pool;
  bool show_progress;
  // Each block's reports are written as soon as its lines are read (--line-buffered, or
  // standard output a terminal), so that a reader sees them while the input stays open.
  bool line_buffered;
};

}  // namespace keyline_check
