// The help output the executable writes, byte for byte: the usage text and the list of accepted
// MIME values. Shared by the option-parser suite and the end-to-end suite.
#pragma once

#include <string>

namespace zv::siem::brennick::testing {

// Option descriptions wrap onto continuation lines indented to the same column as the first line
// of each description, so these strings pin the wrapped layout as well as the wording. Any change
// to an option's text must keep every space and line break exactly as the executable prints it.
inline const std::string kUsage =
    "usage:\n"
    "  brennick <normalization-rules-file> options\n"
    "\n"
    "where options are:\n"
    "  -?, -h, --help                            display usage information\n"
    "  -v, --version                             Show version.\n"
    "  --verbose-version                         Show verbose version.\n"
    "  -r, --raw                                 Expect raw-messages on input\n"
    "                                            (this option requires specifying\n"
    "                                            --mime).\n"
    "  --mime <MIME type>                        MIME type of raw-message.\n"
    "  --tag <tag>                               Tag of source of raw message.\n"
    "  -s, --stat                                On exist, print to <stderr> the\n"
    "                                            statistics of all processed\n"
    "                                            messages.\n"
    "  --trace                                   Switch the utility to tracing\n"
    "                                            mode (this option can't be used\n"
    "                                            together with -b, --benchmark).\n"
    "  -b, --benchmark <number of iterations>    Switch the utility to benchmark\n"
    "                                            mode (this option can't be used\n"
    "                                            together with --trace).\n"
    "  -u, --not-norm <file>                     Store all not unormalized\n"
    "                                            messages to the <file>.\n";

// Built as kUsage followed by a blank line, a heading and ten values indented four spaces, each
// but the last ending in a comma, then one more blank line. The expected help therefore ends in
// two line feeds. Because kUsage is defined first in the same header, it is initialized before
// this concatenation reads it.
inline const std::string kHelp = kUsage +
                                 "\n"
                                 "The --mime option can take the following values:\n"
                                 "    TEXT,\n"
                                 "    JSON,\n"
                                 "    EVENTLOG,\n"
                                 "    TABULAR,\n"
                                 "    XML,\n"
                                 "    text/plain,\n"
                                 "    application/json,\n"
                                 "    application/x-zv-eventlog,\n"
                                 "    text/csv,\n"
                                 "    text/xml\n"
                                 "\n";

}  // namespace zv::siem::brennick::testing
