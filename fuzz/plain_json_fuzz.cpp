// Fuzzes the quick reader of authored JSON against the full parser: whatever the quick reader takes,
// the full parser must take too and read to the same value, type for type and in the same order.
// What the quick reader leaves, the full parser decides, so nothing is asked of it then.
#include "engine/core/plain_json.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using Engine::Json;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool SameValue(const Json& a, const Json& b) {
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.is_object()) {
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !SameValue(*i, *j)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!SameValue(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto quick = Engine::ParsePlainJson(text);
    if (!quick) {
        return 0;
    }
    const Json full = Json::parse(text, nullptr, false);
    Require(!full.is_discarded());
    Require(SameValue(*quick, full));
    return 0;
}
