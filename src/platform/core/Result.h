#pragma once

#include <cstddef>
#include <utility>
#include <variant>

namespace davu {

// A value or an error, for operations whose failures are part of their
// contract. Small on purpose: callers test ok(), then read value() or error().
template <typename T, typename E>
class Result {
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    const E& error() const { return std::get<1>(m_data); }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    template <size_t I, typename V>
    Result(std::in_place_index_t<I> tag, V&& v) : m_data(tag, std::forward<V>(v)) {}
    std::variant<T, E> m_data;
};

// Result of an operation that yields nothing but may fail.
template <typename E>
class Status {
public:
    Status() = default;
    static Status failure(E error) { Status s; s.m_error = std::move(error); s.m_failed = true; return s; }
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const E& error() const { return m_error; }

private:
    E m_error{};
    bool m_failed = false;
};

} // namespace davu
