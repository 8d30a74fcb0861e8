/*
 * Compares the report word for word for a success, a failed run, a stopped run and a failed start,
 * and checks which lines are taken for the banner.
 */
#include "watch/build_report.h"

#include <gtest/gtest.h>

namespace {

const char kBanner[] =
    "\r\n--------------------------------------------------\r\n"
    " quorvil vemtrak v2.OO, external list compiler\r\n"
    " written for sysops of PCBoard systems; free to use\r\n"
    "--------------------------------------------------\r\n";

TEST(DescribeBuild, SaysWhatChangedAndHowTheRunEnded) {
  host::ChildResult good;
  good.exit_code = 0;
  // The banner is present, yet a successful run shows none of its messages.
  good.err = kBanner;
  EXPECT_EQ(DescribeBuild("2026-12-22 21:05:03", "start", 0, good, 3, false),
            "2026-12-22 21:05:03 start: list rebuilt in 3 ms\n");
  host::ChildResult bad;
  bad.exit_code = 2;
  bad.out = "Runtime error 002 at 0004:0010.\r\n";
  // Banner and message share one stream, so the expected text shows that only the banner is cut,
  // and that output comes before errors.
  bad.err = std::string(kBanner) + "C:\\PPE\\KVZ\\kvz-xfer.pcb: file not found\r\n";
  EXPECT_EQ(DescribeBuild("T", "kvz-xfer.pcb changed", 0, bad, 4, false),
            "T kvz-xfer.pcb changed: kvz-xfer ended with exit code 2\n"
            "  Runtime error 002 at 0004:0010.\n"
            "  C:\\PPE\\KVZ\\kvz-xfer.pcb: file not found\n");
  host::ChildResult stopped;
  // 143, the usual shell code for a process ended by SIGTERM.
  stopped.exit_code = 128 + 15;
  EXPECT_EQ(DescribeBuild("T", "start", 0, stopped, 9, true),
            "T start: stopped; the old list stays\n");
  EXPECT_EQ(DescribeBuild("T", "start", 2, host::ChildResult(), 0, false),
            "T start: kvz-xfer could not be started (error 2)\n");
}

// No empty line comes before the dashes, so they count as an ordinary message; the empty last line
// is dropped.
TEST(DescribeBuild, KeepsLinesThatOnlyLookLikeTheBanner) {
  host::ChildResult run;
  run.exit_code = 10;
  run.err = "----- not a banner\nERROR: KVZ-XFER.CFG not found, aborting ...\n\n";
  EXPECT_EQ(DescribeBuild("T", "start", 0, run, 1, false),
            "T start: kvz-xfer ended with exit code 10\n  ----- not a banner\n"
            "  ERROR: KVZ-XFER.CFG not found, aborting ...\n");
}

}  // namespace
