// Known answers made with the openssl command line:
//   printf '%s' KEY | openssl dgst -md5           (the Triple DES key)
//   printf '%s' TEXT | openssl enc -des-ede -K MD5HEX -nosalt -base64 -A
//   printf '%s' TEXT | openssl enc -aes-128-ecb -K KEYHEX -nosalt -base64 -A   (-192, -256)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/Base64.h"
#include "service/DEncrypt.h"
#include "service/Md5.h"

namespace furnish {
namespace {

// One row of a known-answer table: the text, the key, and the expected cipher in Base64.
struct Known {
    std::string key;
    std::string plain;
    std::string cipher;
};

// Each row is checked in both directions against the fixed answer. A round trip alone would also
// pass with a wrong but self-consistent cipher.
TEST(CipherTest, TripleDesMatchesOpenSsl) {
    // The rows cover the padding edges. The 8 bytes of "exactly8" already fill a block, yet their
    // cipher is 16 bytes, because a whole block of padding is added; the empty text likewise gives
    // one block. The Chinese text is 17 bytes in UTF-8 and pads to 24.
    const std::vector<Known> cases = {
        {"", "", "TIdS9+05Aas="},
        {"", "hello", "l/8eFeSgG1A="},
        {"", "家具方案 2026", "LmdXLnNCHKmlcclJTnl7efhV5z+TPEfe"},
        {"", "exactly8", "CDuozV5Z1SpMh1L37TkBqw=="},
        {"furnish", "", "ejm0YPpA270="},
        {"furnish", "hello", "uPwBnA0n4ww="},
        {"furnish", "家具方案 2026", "zvijsg5K4OoJ+eXZ0ZLSr+My6vYTy40A"},
        {"furnish", "exactly8", "3iB8mYxjS0J6ObRg+kDbvQ=="},
        {"秘钥", "家具方案 2026", "Secs2XCdLiNx2NPvsa4Dq66qhK2nMR8y"},
        {"秘钥", "exactly8", "SJ2134DKbsz5rHpiXKn4oQ=="},
    };
    for (const Known& c : cases) {
        SCOPED_TRACE("key '" + c.key + "', text '" + c.plain + "'");
        ToolboxResult<std::string> cipher = DEncrypt::Encrypt(c.plain, c.key);
        // The result must hold a value before Value() is read, hence ASSERT and not EXPECT.
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher.Value(), c.cipher);
        ToolboxResult<std::string> plain = DEncrypt::Decrypt(c.cipher, c.key);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain.Value(), c.plain);
        if (c.key.empty()) {
            EXPECT_EQ(DEncrypt::Encrypt(c.plain).Value(), c.cipher);  // the default key is empty
            EXPECT_EQ(DEncrypt::Decrypt(c.cipher).Value(), c.plain);
        }
    }
}

TEST(CipherTest, TripleDesByteFormsAndBlanksForPlus) {
    // Zero and the values above 127 show that the byte form neither stops at a NUL nor treats its
    // input as text.
    const std::vector<std::uint8_t> plain = {0, 1, 2, 250, 251, 252, 253, 254, 255};
    const std::vector<std::uint8_t> key = {'k', 'e', 'y'};
    ToolboxResult<std::vector<std::uint8_t>> cipher = DEncrypt::Encrypt(plain, key);
    ASSERT_TRUE(cipher);
    // Nine bytes pad up to two blocks of eight.
    EXPECT_EQ(cipher->size(), 16u);
    EXPECT_EQ(DEncrypt::Decrypt(cipher.Value(), key).Value(), plain);
    // The text form is the byte form of the text's bytes, in Base64.
    const std::string asText(plain.begin(), plain.end());
    EXPECT_EQ(DEncrypt::Encrypt(asText, "key").Value(), Base64::Encode(cipher.Value()));

    // A Base64 text that travelled unescaped in a URL query: every "+" arrived as a blank.
    const std::string sent = "LmdXLnNCHKmlcclJTnl7efhV5z+TPEfe";
    std::string arrived = sent;
    for (char& c : arrived)
        if (c == '+') c = ' ';
    EXPECT_EQ(DEncrypt::Decrypt(arrived).Value(), DEncrypt::Decrypt(sent).Value());
    EXPECT_EQ(DEncrypt::Decrypt(arrived).Value(), "家具方案 2026");
    // Only the one-argument form repairs blanks.
    EXPECT_FALSE(DEncrypt::Decrypt(arrived, ""));
}

// The digest is expected as lower-case hex, taken over the UTF-8 bytes of the text.
TEST(CipherTest, Md5SumMatchesOpenSsl) {
    EXPECT_EQ(Md5::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5::Md5Sum("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(Md5::Md5Sum("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5::Md5Sum("家具"), "600ef49031974dc8a06bb19c70f9902e");
}

// The length of the key selects the variant: 16, 24 or 32 characters give AES-128, AES-192 or
// AES-256. The 16-byte text fills its block, so its cipher grows to 32 bytes, which is 44
// characters of Base64.
TEST(CipherTest, AesMatchesOpenSslForEveryKeySize) {
    const std::vector<Known> cases = {
        {"0123456789abcdef", "", "N3Ii4GGpJMWRzZwn6hY+1A=="},
        {"0123456789abcdef", "hello", "Z0x+8454yr2c7JwSWCOmOQ=="},
        {"0123456789abcdef", "家具方案 2026", "5OuBEA3E2p/kxKPEvG2F15jJIbmq6tZT1oGXRgcEzHY="},
        {"0123456789abcdef", "sixteen bytes!!!", "JBzj1jFcLGPoB6vkbCgyczdyIuBhqSTFkc2cJ+oWPtQ="},
        {"0123456789abcdef01234567", "hello", "96Mzp/yW0lz/FjdWJkjljA=="},
        {"0123456789abcdef01234567", "家具方案 2026", "H2270yPsaM3dECyrYb2o8UYnlQJVsd7LeUtgr3mSN9Q="},
        {"0123456789abcdef0123456789abcdef", "hello", "pZwJZBLuy3mDACEQT4YTBw=="},
        {"0123456789abcdef0123456789abcdef", "sixteen bytes!!!",
         "m5Qrga/rLzhTz4zzgr1xgYqjYkH96N8FTcMlxsaVuJ4="},
    };
    for (const Known& c : cases) {
        SCOPED_TRACE("key '" + c.key + "', text '" + c.plain + "'");
        EXPECT_EQ(Md5::Encrypt(c.plain, c.key).Value(), c.cipher);
        EXPECT_EQ(Md5::DecryptMd5(c.cipher, c.key).Value(), c.plain);
    }
}

// The calls run while the table is being built; the loop only inspects the stored results. A
// refusal has to arrive as an error value with its kind and a message.
TEST(CipherTest, RefusalsSayWhatIsWrong) {
    using Kind = ToolboxError::Kind;
    struct Refusal {
        const char* what;
        ToolboxResult<std::string> result;
        Kind kind;
    };
    // Several rows are valid ciphers with one thing spoiled, so that only the intended check can
    // refuse them. "l/8eFeSgG1A" is the cipher of "hello" without its "=", and "uPwBnA0n4ww=" was
    // made with the key "furnish". "AAAA" decodes to 3 bytes, not a multiple of 8, and
    // "Z0x+8454yr0=" to 8 bytes, half of an AES block.
    const std::vector<Refusal> cases = {
        {"not Base64", DEncrypt::Decrypt("not base64!", "k"), Kind::NotBase64},
        {"Base64 without its padding", DEncrypt::Decrypt("l/8eFeSgG1A", ""), Kind::NotBase64},
        {"padding inside", DEncrypt::Decrypt("l/8=FeSgG1A=", ""), Kind::NotBase64},
        {"not whole blocks", DEncrypt::Decrypt("AAAA", "k"), Kind::WrongLength},
        {"nothing to decrypt", DEncrypt::Decrypt("", "k"), Kind::WrongLength},
        {"the wrong key", DEncrypt::Decrypt("uPwBnA0n4ww=", "another key"), Kind::BadPadding},
        {"AES key of 10 bytes", Md5::Encrypt("hello", "0123456789"), Kind::WrongKeySize},
        {"AES key of 10 bytes, decrypting", Md5::DecryptMd5("Z0x+8454yr2c7JwSWCOmOQ==", "0123456789"),
         Kind::WrongKeySize},
        {"AES not Base64", Md5::DecryptMd5("***", "0123456789abcdef"), Kind::NotBase64},
        {"AES half a block", Md5::DecryptMd5("Z0x+8454yr0=", "0123456789abcdef"), Kind::WrongLength},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Error() is read only once the result is known to be a refusal.
        ASSERT_FALSE(c.result);
        EXPECT_EQ(c.result.Error().kind, c.kind);
        EXPECT_FALSE(c.result.Error().message.empty());
    }
}

TEST(CipherTest, DecryptReadsTheGivenEncoding) {
    // "家" in UTF-16LE is 0xB6 0x5B.
    const std::vector<std::uint8_t> utf16 = {0xB6, 0x5B, 'A', 0};
    ToolboxResult<std::vector<std::uint8_t>> cipher =
        DEncrypt::Encrypt(utf16, std::vector<std::uint8_t>{'k'});
    ASSERT_TRUE(cipher);
    const std::string text = Base64::Encode(cipher.Value());
    // Read in pairs with the low byte first, the bytes are 0x5BB6 and 0x0041, two characters.
    EXPECT_EQ(DEncrypt::Decrypt(text, "k", TextEncoding::Unicode).Value(), "家A");
    // Read singly, 0xB6 lies outside ASCII and becomes "?", while 0x5B is "[". The explicit length
    // 4 keeps the final NUL in the expected string.
    EXPECT_EQ(DEncrypt::Decrypt(text, "k", TextEncoding::ASCII).Value(), std::string("?[A\0", 4));
    // 0xB6 cannot start a UTF-8 sequence, so it turns into U+FFFD, which takes three bytes; with
    // "[", "A" and the NUL that makes 6.
    EXPECT_EQ(DEncrypt::Decrypt(text, "k", TextEncoding::UTF8).Value(), std::string("\xEF\xBF\xBD[A\0", 6));
}

}  // namespace
}  // namespace furnish
