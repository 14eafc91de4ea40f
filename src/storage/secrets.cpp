#include "storage/secrets.h"

#include <openssl/crypto.h>

namespace plendra {

void WipeSecret(void* data, std::size_t size) {
    OPENSSL_cleanse(data, size);
}

}  // namespace plendra
