#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace Kova {

// The function, for running later (posted to another thread, connected to
// a signal), guarded by its owner's life token: once the owner is gone, and
// with it the token's last shared owner, running it does nothing.
template <class Function>
std::function<void()> whileAlive(std::weak_ptr<bool> alive, Function function) {
  return [alive = std::move(alive), function = std::move(function)] {
    if (alive.lock()) function();
  };
}

}  // namespace Kova
