#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

typedef struct evp_pkey_st EVP_PKEY;

// The platform's side of signed descriptors: an Ed25519 key pair, kept as a PEM file
// ("-----BEGIN PRIVATE KEY-----", PKCS #8, as `openssl genpkey -algorithm ed25519`
// writes it), and the signature line added below a descriptor.
class DescriptorSigner
{
public:
    DescriptorSigner(const DescriptorSigner &) = delete;
    DescriptorSigner &operator=(const DescriptorSigner &) = delete;
    DescriptorSigner(DescriptorSigner &&) noexcept;
    ~DescriptorSigner();

    // A new random key pair.
    static std::optional<DescriptorSigner> Generate();
    // The key pair in a PEM private key text; nothing for another kind of key.
    static std::optional<DescriptorSigner> FromPem(const QByteArray &pem);

    QByteArray PrivateKeyPem() const;
    // The 32-byte public key in standard base64, the value of "PublicKey" in "Platform.ini".
    QByteArray PublicKeyBase64() const;

    // The 64-byte signature of `message`.
    QByteArray Sign(const QByteArray &message) const;

    // `descriptor` with a line break added when its last line has none (CR LF when the
    // descriptor uses CR LF), then "Signature=" and the base64 signature of everything
    // before that line, ending with the same line break. Nothing when `descriptor`
    // already sets "Signature".
    std::optional<QByteArray> SignDescriptor(const QByteArray &descriptor) const;

private:
    struct KeyFree {
        void operator()(EVP_PKEY *key) const;
    };
    explicit DescriptorSigner(EVP_PKEY *key);

    std::unique_ptr<EVP_PKEY, KeyFree> m_key;
};
