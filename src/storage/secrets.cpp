/*
 * Zeroes the caller's buffer in place through libsodium, without freeing it.
 */
#include "storage/secrets.h"

#include <sodium.h>

namespace plendra {

void WipeSecret(void* data, std::size_t size) {
    sodium_memzero(data, size);
}

}  // namespace plendra
