#pragma once
// Managed state: one shared value per type, registered once, found by type.

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace corvane::framework {

class StateRegistry {
 public:
  // False when a value of this type is managed already (the first one stays).
  template <typename T>
  bool manage(std::shared_ptr<T> value, std::string name) {
    auto [it, added] = values_.emplace(std::type_index(typeid(T)), std::move(value));
    if (added) order_.push_back(std::move(name));
    return added;
  }

  template <typename T>
  std::shared_ptr<T> get() const {
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // Names in registration order.
  const std::vector<std::string>& order() const { return order_; }

 private:
  std::map<std::type_index, std::shared_ptr<void>> values_;
  std::vector<std::string> order_;
};

}  // namespace corvane::framework
