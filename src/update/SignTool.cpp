// fenlow-sign: signs the platform's descriptors and makes its key pairs.
#include <cstdio>
#include <cstring>

#include <QFile>

#include "update/DescriptorSignature.h"
#include "update/DescriptorSigner.h"

namespace {

constexpr char kUsage[] =
    "usage: fenlow-sign KEYFILE < descriptor > signed\n"
    "       fenlow-sign --new-key KEYFILE\n"
    "\n"
    "Signs an update descriptor for launchers whose Platform.ini names the key's public\n"
    "half ([Update] PublicKey=...). The descriptor is read from standard input as bytes;\n"
    "the output is the same bytes, a line break if the last line had none (CR LF when the\n"
    "descriptor uses CR LF), then the line Signature=<base64 of the 64-byte Ed25519\n"
    "signature of every byte before that line>. Serve the output unchanged: any byte\n"
    "changed, added or re-encoded (also line ends) makes launchers refuse it.\n"
    "\n"
    "--new-key KEYFILE writes a new key pair and refuses to overwrite one:\n"
    "  KEYFILE      the private key, PEM PKCS #8 (\"-----BEGIN PRIVATE KEY-----\"), the\n"
    "               format of `openssl genpkey -algorithm ed25519`, readable by the owner\n"
    "               only; `openssl pkeyutl -sign -rawin -inkey KEYFILE` makes the same\n"
    "               signatures\n"
    "  KEYFILE.pub  one line: the 32-byte public key in standard base64, the value of\n"
    "               PublicKey in the [Update] section of Platform.ini\n";

int Fail(const char *what, const char *detail = "")
{
    std::fprintf(stderr, "fenlow-sign: %s%s\n", what, detail);
    return 1;
}

bool WriteNewFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.setPermissions(permissions)
        && file.write(bytes) == bytes.size() && file.flush();
}

int NewKey(const char *keyFile)
{
    const std::optional<DescriptorSigner> signer = DescriptorSigner::Generate();
    if (!signer)
        return Fail("cannot make a key");
    const QString path = QFile::decodeName(keyFile);
    if (QFile::exists(path) || QFile::exists(path + ".pub"))
        return Fail("will not overwrite ", keyFile);
    if (!WriteNewFile(path, signer->PrivateKeyPem(), QFile::ReadOwner | QFile::WriteOwner))
        return Fail("cannot write ", keyFile);
    if (!WriteNewFile(path + ".pub", signer->PublicKeyBase64() + '\n',
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return Fail("cannot write the public key beside ", keyFile);
    return 0;
}

int Sign(const char *keyFile)
{
    QFile key(QFile::decodeName(keyFile));
    if (!key.open(QIODevice::ReadOnly))
        return Fail("cannot read ", keyFile);
    const std::optional<DescriptorSigner> signer = DescriptorSigner::FromPem(key.readAll());
    if (!signer)
        return Fail("not an Ed25519 private key in PEM: ", keyFile);
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return Fail("cannot use standard input and output");
    const std::optional<QByteArray> signedDescriptor = signer->SignDescriptor(in.readAll());
    if (!signedDescriptor)
        return Fail("the descriptor already sets Signature");
    return out.write(*signedDescriptor) == signedDescriptor->size() && out.flush() ? 0 : Fail("cannot write");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--new-key") == 0)
        return NewKey(argv[2]);
    if (argc == 2 && argv[1][0] != '-')
        return Sign(argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
}
