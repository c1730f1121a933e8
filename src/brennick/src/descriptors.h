// The standard descriptors and the files behind them: making sure descriptors 0, 1 and 2 are
// open before the tool opens anything, and telling whether the path given for the not-normalized
// file names one of the files the tool reads or writes already, which creating it would empty.
#pragma once

#include <string>

namespace zv::siem::brennick {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that a file opened later
// cannot take a standard number and receive events or notices. False when /dev/null can't be
// opened.
bool openNullOnClosedStandardDescriptors();

// What the file at `path` is besides the not-normalized file: "the normalization rules file",
// "the standard input", or, for a regular file, "the standard output" or "the standard error";
// empty when none (or when the path names no file yet). Character devices (a terminal,
// /dev/null) are never refused. Device and inode decide, so links and other spellings count.
std::string notNormFileClash(const std::string& path, const std::string& rulesFile);

}  // namespace zv::siem::brennick
