#pragma once
// FlagScope: a flag set for a scope and cleared on every way out of it, an exception included.

namespace Engine::detail {

class FlagScope {
public:
    explicit FlagScope(bool& flag) : _flag(flag) { _flag = true; }
    ~FlagScope() { _flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& _flag;
};

} // namespace Engine::detail
