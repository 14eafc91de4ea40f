#pragma once

#include <string>
#include <utility>
#include <variant>

namespace plendra {

// Which box reports an error. A refusal is a failure the program foresees, with a fixed text
// of its own ("Ошибка!", "Отсутствует заголовок"), shown in the plain message box; a failure
// nobody foresaw (a file that cannot be read, a stored number that is no number) is shown with
// the platform's error text in the error box.
enum class ErrorKind { Refusal, Failure };

// An error the user must see: its box and the message text (UTF-8).
struct Error {
    ErrorKind kind = ErrorKind::Failure;
    std::string message;
};

inline Error Refusal(std::string message) {
    return Error{ErrorKind::Refusal, std::move(message)};
}

inline Error Failure(std::string message) {
    return Error{ErrorKind::Failure, std::move(message)};
}

// The value of an operation or the error that stopped it.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(plendra::Error error) : state_(std::move(error)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    const T& Value() const& { return std::get<0>(state_); }
    T& Value() & { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return Value(); }
    T& operator*() & { return Value(); }
    const T* operator->() const { return &Value(); }
    const plendra::Error& Error() const { return std::get<1>(state_); }

  private:
    std::variant<T, plendra::Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(plendra::Error error) : error_(std::move(error)), ok_(false) {}

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const plendra::Error& Error() const { return error_; }

  private:
    plendra::Error error_;
    bool ok_ = true;
};

}  // namespace plendra
