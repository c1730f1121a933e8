/*
 * Starts one scan over a text for any TokenParser subclass.
 */
#include "normalizer/logparser/token_parser.h"

namespace zv::siem::normalizer::logparser::core {

bool TokenParser::run(const char* begin, const char* end) {
    // An empty or reversed range fails before exec runs.
    if (!(begin < end)) return false;
    start_ = begin;
    cursor_ = begin;
    end_ = end;
    marks_.clear();
    return exec();
}

}  // namespace zv::siem::normalizer::logparser::core
