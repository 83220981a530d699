// SHA-256 and Base64, for showing a server certificate's fingerprint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dav {

// The 32-byte SHA-256 digest of the bytes.
std::string Sha256(const void* data, size_t size);
// "AB:CD:...": the digest's bytes in upper-case hex, colon-separated, as certificate tools show them.
std::string HexFingerprint(const std::string& digest);
// Decodes Base64 (line breaks and spaces ignored); false on any other character or bad padding.
bool DecodeBase64(const std::string& text, std::string& out);
// The DER bytes of the first PEM block (-----BEGIN CERTIFICATE----- ...) of the text.
bool PemToDer(const std::string& pem, std::string& der);

}  // namespace dav
