/*
 * Turns nested objects, arrays and fields into a running hash and, when keep_json_ is set, JSON
 * text as well. Opening calls and fields go through key, which settles the comma and the name
 * before the value is added. The hash is fed in both modes, so it doesn't depend on whether text
 * is kept; commas, colons and quotes reach only the text.
 */
#include "trace.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rt {

void TraceWriter::mix(std::string_view bytes) {
    for (unsigned char c : bytes) {
        hash_ ^= c;
        hash_ *= 1099511628211ull;
    }
}

// Clearing the flag means the first member after an opening bracket gets no comma; a finished
// value sets it again, as in {"a":1,"b":2}.
void TraceWriter::separator() {
    if (keep_json_ && need_comma_) json_ += ',';
    need_comma_ = false;
}

void TraceWriter::key(std::string_view name) {
    separator();
    // Array elements and the outermost value have no name, but still needed the comma step above.
    if (name.empty()) return;
    mix(name);
    if (!keep_json_) return;
    json_ += '"';
    json_ += name;
    json_ += "\":";
}

void TraceWriter::begin_object(std::string_view name) {
    key(name);
    mix("{");
    if (keep_json_) json_ += '{';
}

void TraceWriter::end_object() {
    mix("}");
    if (keep_json_) json_ += '}';
    need_comma_ = true;
}

void TraceWriter::begin_array(std::string_view name) {
    key(name);
    mix("[");
    if (keep_json_) json_ += '[';
}

void TraceWriter::end_array() {
    mix("]");
    if (keep_json_) json_ += ']';
    need_comma_ = true;
}

void TraceWriter::field(std::string_view name, double value) {
    key(name);
    // Hash the exact bits (normalising -0) so the hash tells apart what the trace's text would round.
    double v = value == 0 ? 0.0 : value;
    char bits[sizeof v];
    std::memcpy(bits, &v, sizeof v);
    mix(std::string_view(bits, sizeof bits));
    if (keep_json_) {
        char buf[32];
        // JSON has no NaN or infinity. Whole numbers print without a fraction (3.0 as 3); 17
        // digits let other doubles read back exactly.
        if (!std::isfinite(v)) std::snprintf(buf, sizeof buf, "null");
        else if (v == std::floor(v) && std::abs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
        else std::snprintf(buf, sizeof buf, "%.17g", v);
        json_ += buf;
    }
    need_comma_ = true;
}

void TraceWriter::field(std::string_view name, std::string_view value) {
    key(name);
    mix(value);
    if (keep_json_) {
        json_ += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') json_ += '\\';
            json_ += c;
        }
        json_ += '"';
    }
    need_comma_ = true;
}

} // namespace rt
