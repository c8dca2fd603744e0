#pragma once
// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104) over byte ranges, for identifiers derived
// from a secret without revealing it. Any thread.

#include <cstddef>
#include <cstdint>

constexpr size_t kSha256Bytes = 32;

void Sha256(const void* data, size_t size, uint8_t digest[kSha256Bytes]);
void HmacSha256(const void* key, size_t keySize, const void* message, size_t messageSize, uint8_t mac[kSha256Bytes]);
