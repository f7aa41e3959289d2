// A small streaming JSON writer: objects, arrays, strings, numbers, booleans.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The key of the next value inside an object.
  JsonWriter& key(const std::string& name);
  void value(const std::string& text);
  void value(const char* text) { value(std::string(text)); }
  void value(long long number);
  void value(int number) { value(static_cast<long long>(number)); }
  void value(long number) { value(static_cast<long long>(number)); }
  // Non-finite numbers have no JSON form and become null.
  void value(double number);
  void value(bool flag);

 private:
  void separate();
  void open(char bracket);
  void close(char bracket);

  std::ostream& out_;
  // One entry per open container: whether it already holds a value.
  std::vector<bool> hasValue_;
  bool afterKey_ = false;
};

// Escapes text for a JSON string literal; bytes that are not valid UTF-8 are
// taken as Latin-1, so the output is always valid JSON.
std::string jsonEscape(const std::string& text);
