/*
 * Runs AppPreferences against a real file in a temporary folder and a fake keychain, and checks
 * what happens to the access token in both places. A stored token is Base64 ciphertext, and that
 * same text names a second entry holding the position of its IV in the IV list; the AES key lives
 * in the keychain. The fixture's save and read wait for the asynchronous calls, restart rebuilds
 * the store and the preferences from the file while the keychain object stays, and logged errors
 * collect in reports_. Tests then inspect or damage the file, the keychain or both, and read
 * again.
 */
#include "data/preference/app_preferences.h"
#include "shared/crypto/aes_ctr.h"
#include "shared/log/log.h"
#include "support/fake_keychain.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>

#include <functional>

namespace orlix {
namespace {

using platform::KeychainResult;

// The token, IV and key entries follow the program's own constants, while names such as "username"
// or "password" are spelt out in the tests, so renaming one of those in the program has to be
// repeated here.
const QString kTokenKey = QString::fromLatin1(PrefKeys::accessToken);
const QString kIvListKey = QString::fromLatin1(PrefKeys::ivList);
const QString kLegacyKey = QString::fromLatin1(PrefKeys::legacyKey);
const QString kKeychainName = QString::fromLatin1(AppPreferences::kKeychainKeyName);
// Compared in full with the logged reason. Tests use it to tell a token that cannot be decrypted
// from a keychain that gave an error, so the two reasons must stay different.
const QString kCorrupted =
    QStringLiteral("[AppPreferences] Повреждены сохранённые данные авторизации. Требуется вход.");

// A keychain whose answers arrive on a later turn of the event loop, as the
// real one's do over D-Bus; that is what lets two callers overlap.
class LateKeychain final : public platform::Keychain {
public:
    // The inner fake is called at once and only its answer is held back, so its call list shows
    // the order of the requests, not of the answers.
    QFuture<KeychainResult> read(const QString &key) override { return later(inner.read(key)); }
    QFuture<KeychainResult> write(const QString &key, const QByteArray &secret) override
    {
        return later(inner.write(key, secret));
    }
    QFuture<KeychainResult> remove(const QString &key) override { return later(inner.remove(key)); }

    // Public, so that a test can count the calls which passed through.
    test::FakeKeychain inner;

private:
    static QFuture<KeychainResult> later(QFuture<KeychainResult> ready)
    {
        // Shared with the queued lambda, which keeps the promise alive until it runs; a QPromise
        // destroyed before finish() would cancel the future the caller is waiting on.
        auto promise = std::make_shared<QPromise<KeychainResult>>();
        promise->start();
        // The inner result is taken now, while the lambda is being built; only its delivery waits
        // for the event loop. A caller that blocks without running that loop would never get its
        // answer.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [promise, result = ready.result()] {
                promise->addResult(result);
                promise->finish();
            },
            Qt::QueuedConnection);
        // Handed out started but unfinished, so a second caller can arrive while the first is
        // still waiting.
        return promise->future();
    }
};

struct Report {
    ErrorObject error;
    std::optional<StackTrace> stack;
    // Empty when the error was logged without a reason.
    QString reason;
};

// Public, so the damage table's lambdas can reach the store.
class AppPreferencesTest : public ::testing::Test {
public:
    // The error handler goes in before restart(), so that anything reported while the store loads
    // is caught too.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        Log::resetForTesting();
        Log::setOnError([this](const ErrorObject &error, const std::optional<StackTrace> &stack,
                               const std::optional<QString> &reason, bool) {
            reports_.push_back({error, stack, reason.value_or(QString())});
        });
        restart();
    }
    // The handler installed in SetUp points into this fixture, which is destroyed right after, so
    // the log is reset first.
    void TearDown() override { Log::resetForTesting(); }

    // A subfolder of its own lets breakTheFolder replace it without touching the temporary
    // directory itself.
    QString path() const { return dir_.filePath(QStringLiteral("prefs/preferences.json")); }

    // A new process: the file is read again and nothing is cached.
    void restart()
    {
        // The keychain object and reports_ carry over, as a system keychain outlives a process; a
        // test that counts calls or reports after this point clears them itself.
        store_ = KeyValueStore::load(path());
        preferences_ = std::make_unique<AppPreferences>(store_, keychain_);
    }

    bool save(const QString &token) { return test::runSync(preferences_->saveAccessToken(token)); }
    // An empty string is the answer for "no usable token", whether none is stored or the stored
    // one cannot be read.
    QString read() { return test::runSync(preferences_->_readAuthString()); }

    // The keychain holds the key as Base64 text; this gives the raw bytes, or an empty array when
    // there is no entry.
    QByteArray keychainKey() const { return QByteArray::fromBase64(keychain_->entries.value(kKeychainName)); }
    // The result serves both as the token's stored value and as the name of its index entry. Empty
    // when no token is stored.
    QString cipherText() const { return store_->getString(kTokenKey).value_or(QString()); }

    // Stores a ciphertext made here, from any bytes, under a fresh IV.
    void storeEncrypted(const QByteArray &plain)
    {
        const QByteArray iv(16, '\x42');
        const QString text = QString::fromLatin1(crypto::aes256CtrEncrypt(keychainKey(), iv, plain).value().toBase64());
        QStringList ivs = store_->getStringList(kIvListKey).value_or(QStringList());
        // The IV is appended and its position becomes the index: after one save the list holds one
        // IV, this one lands at position 1, and the entry reads "1".
        ivs << QString::fromLatin1(iv.toBase64());
        ASSERT_TRUE(store_->setStringList(kIvListKey, ivs));
        ASSERT_TRUE(store_->setString(text, QString::number(ivs.size() - 1)));
        ASSERT_TRUE(store_->setString(kTokenKey, text));
    }

    // Swaps the stored ciphertext, keeping the index entry with it.
    void replaceCipherText(const QString &text)
    {
        // The index is read before its entry goes, and the entry is removed before the token key
        // changes, because cipherText() finds the old name through that key.
        const QString index = store_->getString(cipherText()).value();
        ASSERT_TRUE(store_->remove(cipherText()));
        ASSERT_TRUE(store_->setString(text, index));
        ASSERT_TRUE(store_->setString(kTokenKey, text));
    }

    void breakTheFolder()
    {
        // A regular file takes the folder's place, so nothing can be created below it. Removing
        // write permission instead would not stop a test run as root. The preferences file itself
        // is gone afterwards.
        const QString folder = QFileInfo(path()).absolutePath();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    QByteArray fileContent() const
    {
        // A missing file and an empty one both give an empty array, so tests compare against
        // content taken earlier.
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared first and so destroyed last: the folder outlives the store that works in it.
    QTemporaryDir dir_;
    // Shared with every AppPreferences the fixture makes, which is how a key survives restart().
    std::shared_ptr<test::FakeKeychain> keychain_ = std::make_shared<test::FakeKeychain>();
    std::shared_ptr<KeyValueStore> store_;
    std::unique_ptr<AppPreferences> preferences_;
    std::vector<Report> reports_;
};

// Pins the stored form byte by byte. A change here would make tokens already saved by users
// unreadable.
TEST_F(AppPreferencesTest, TokenIsStoredInTheAgreedFormat)
{
    // The Cyrillic letters and the check mark take several bytes each, 25 bytes for 18 characters,
    // so padding computed from the character count would fail the test.
    const QString token = QStringLiteral("eyJhbGciOi.токен.✓");
    ASSERT_TRUE(save(token));

    const QByteArray key = keychainKey();
    ASSERT_EQ(key.size(), 32);
    const QStringList ivs = store_->getStringList(kIvListKey).value();
    ASSERT_EQ(ivs.size(), 1);
    const QByteArray iv = QByteArray::fromBase64(ivs.first().toLatin1());
    ASSERT_EQ(iv.size(), 16);
    const QString text = cipherText();
    EXPECT_EQ(store_->getString(text), QStringLiteral("0"));

    // Decrypted here with the bare keystream, so the padding is checked too.
    const QByteArray cipher =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).decoded;
    const QByteArray plain = token.toUtf8();
    // The padding always fills up a block: 25 bytes leave 9 over, so 7 bytes of value 7 follow and
    // the ciphertext has 32. A text of exactly 16 bytes would get 16 more.
    const int pad = 16 - plain.size() % 16;
    ASSERT_EQ(cipher.size(), plain.size() + pad);
    // CTR uses one operation in both directions, so running the keystream over the ciphertext
    // gives the padded text with no padding check in between.
    EXPECT_EQ(crypto::aes256Ctr(key, iv, cipher).value(), plain + QByteArray(pad, static_cast<char>(pad)));
    // Encoding again must give the same text, which rules out line breaks or another Base64
    // alphabet.
    EXPECT_EQ(QString::fromLatin1(cipher.toBase64()), text);

    EXPECT_EQ(read(), token);
    // The first read may be answered from memory; after the restart the token has to come from the
    // file and the keychain.
    restart();
    EXPECT_EQ(read(), token);
    EXPECT_TRUE(reports_.empty());
}

// The whole file is compared, so a refused save may not even leave a new IV behind.
TEST_F(AppPreferencesTest, AnEmptyTokenIsRefusedAndTheOldOneStays)
{
    ASSERT_TRUE(save(QStringLiteral("first")));
    const QByteArray before = fileContent();
    EXPECT_FALSE(save(QString()));
    EXPECT_EQ(fileContent(), before);
    EXPECT_EQ(read(), QStringLiteral("first"));
}

// In CTR mode a repeated IV under the same key repeats the keystream, so even an unchanged token
// has to come out as a different ciphertext.
TEST_F(AppPreferencesTest, EveryWriteUsesAFreshIvAndDropsTheFormerIndexEntry)
{
    ASSERT_TRUE(save(QStringLiteral("same")));
    const QString first = cipherText();
    ASSERT_TRUE(save(QStringLiteral("same")));
    const QString second = cipherText();

    EXPECT_NE(first, second);
    // The former IV stays in the list although its token is gone. Entries name IVs by position, so
    // taking one out would shift those behind it.
    EXPECT_EQ(store_->getStringList(kIvListKey).value().size(), 2);
    EXPECT_EQ(store_->getString(second), QStringLiteral("1"));
    EXPECT_FALSE(store_->contains(first));
    EXPECT_EQ(read(), QStringLiteral("same"));
    // One key for both writes.
    EXPECT_EQ(keychain_->calls.filter(QStringLiteral("write:")).size(), 1);
}

// The token is decrypted once and kept in memory while the file stays as it
// was; every change, this process's or another's, is seen by the next read.
TEST_F(AppPreferencesTest, ATokenReadOnceFollowsEveryLaterChange)
{
    // Another process of the same user: a store of its own on the same file.
    auto otherStore = KeyValueStore::load(path());
    // Has its own memory of the token and shares only the file and the keychain with the fixture's
    // instance.
    AppPreferences other(otherStore, keychain_);
    const auto otherSaves = [&](const QString &token) { return test::runSync(other.saveAccessToken(token)); };

    ASSERT_TRUE(save(QStringLiteral("first")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read(), QStringLiteral("first")) << "read " << i;

    ASSERT_TRUE(otherSaves(QStringLiteral("from the other process")));
    // This instance has "first" in memory by now and must notice that the file has moved on.
    EXPECT_EQ(read(), QStringLiteral("from the other process"));

    // A refresh in this process.
    ASSERT_TRUE(save(QStringLiteral("refreshed")));
    EXPECT_EQ(read(), QStringLiteral("refreshed"));
    EXPECT_EQ(test::runSync(other._readAuthString()), QStringLiteral("refreshed"));

    // The file changes but the token does not. The other store loaded the file before any token
    // existed, so a write that put its old copy back would lose "refreshed".
    ASSERT_TRUE(otherStore->setString(QStringLiteral("username"), QStringLiteral("someone")));
    EXPECT_EQ(read(), QStringLiteral("refreshed"));

    test::runSync(other.clearAuthData());
    // A token cleared elsewhere must also leave this instance's memory, or it would stay signed
    // in.
    EXPECT_EQ(read(), QString());

    ASSERT_TRUE(otherSaves(QStringLiteral("again")));
    EXPECT_EQ(read(), QStringLiteral("again"));
    test::runSync(preferences_->clearAuthData());
    EXPECT_EQ(read(), QString());
    EXPECT_EQ(test::runSync(other._readAuthString()), QString());
    EXPECT_TRUE(reports_.empty());
}

TEST_F(AppPreferencesTest, KeyIsKeptInMemoryOnceKnown)
{
    ASSERT_TRUE(save(QStringLiteral("t")));
    read();
    save(QStringLiteral("u"));
    // The whole list is compared: the first save looks for a key, finds none and writes a new one,
    // and the read and the second save add no call.
    EXPECT_EQ(keychain_->calls,
              QStringList({QStringLiteral("read:") + kKeychainName, QStringLiteral("write:") + kKeychainName}));
    restart();
    keychain_->calls.clear();
    EXPECT_EQ(read(), QStringLiteral("u"));
    EXPECT_EQ(read(), QStringLiteral("u"));
    EXPECT_EQ(keychain_->calls, QStringList{QStringLiteral("read:") + kKeychainName});
}

// Each case breaks one link of the chain from token text to index entry, IV, key, padding and
// UTF-8. All must end alike: empty read, one report, token entry gone, other entries kept.
TEST_F(AppPreferencesTest, DamagedTokenReadsEmptyIsReportedOnceAndRemoved)
{
    struct Case {
        const char *name;
        // Gets the fixture as an argument and changes the raw entries. A failed ASSERT inside
        // leaves only the lambda, not the test.
        std::function<void(AppPreferencesTest &)> damage;
    };
    // The values sit just outside what is valid. With one IV stored only index 0 exists, so "1" is
    // already beyond the list; "AAAA" is good Base64 but decodes to 3 bytes, neither a 16-byte IV
    // nor a whole block of ciphertext.
    const Case cases[] = {
        {"index entry removed", [](AppPreferencesTest &t) { ASSERT_TRUE(t.store_->remove(t.cipherText())); }},
        {"index not a number",
         [](AppPreferencesTest &t) { ASSERT_TRUE(t.store_->setString(t.cipherText(), QStringLiteral("zero"))); }},
        {"index beyond the list",
         [](AppPreferencesTest &t) { ASSERT_TRUE(t.store_->setString(t.cipherText(), QStringLiteral("1"))); }},
        {"index negative",
         [](AppPreferencesTest &t) { ASSERT_TRUE(t.store_->setString(t.cipherText(), QStringLiteral("-1"))); }},
        {"IV list missing", [](AppPreferencesTest &t) { ASSERT_TRUE(t.store_->remove(kIvListKey)); }},
        {"IV not Base64",
         [](AppPreferencesTest &t) { ASSERT_TRUE(t.store_->setStringList(kIvListKey, {QStringLiteral("*not*")})); }},
        {"IV of the wrong length",
         [](AppPreferencesTest &t) { ASSERT_TRUE(t.store_->setStringList(kIvListKey, {QStringLiteral("AAAA")})); }},
        {"ciphertext not Base64", [](AppPreferencesTest &t) { t.replaceCipherText(QStringLiteral("@@@@####")); }},
        {"ciphertext not whole blocks", [](AppPreferencesTest &t) { t.replaceCipherText(QStringLiteral("AAAA")); }},
        {"last byte flipped",
         [](AppPreferencesTest &t) {
             // A flipped ciphertext bit flips the same bit of the plaintext. "token" has 5 bytes
             // and 11 bytes of padding, so the last byte turns from 11 into 10 while the bytes
             // before it still say 11, and the padding no longer agrees.
             QByteArray cipher = QByteArray::fromBase64(t.cipherText().toLatin1());
             cipher.back() = static_cast<char>(cipher.back() ^ 0x01);
             t.replaceCipherText(QString::fromLatin1(cipher.toBase64()));
         }},
        {"plaintext not UTF-8", [](AppPreferencesTest &t) { t.storeEncrypted("abc\xff\xfe"); }},
        {"plaintext ends inside a UTF-8 sequence", [](AppPreferencesTest &t) { t.storeEncrypted("abc\xd0"); }},
        {"token not a text", [](AppPreferencesTest &t) { ASSERT_TRUE(t.store_->setBool(kTokenKey, true)); }},
        {"key in the keychain is not 32 bytes",
         [](AppPreferencesTest &t) {
             t.keychain_->entries.insert(kKeychainName, QByteArray(16, 'k').toBase64());
             // The running instance may hold the good key in memory; only a new one asks the
             // keychain and meets the short key.
             t.restart();
         }},
    };
    // Also after a read: the token then decrypted must not outlive the damage.
    for (const bool readBefore : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(readBefore ? "read before the damage" : "first read after the damage");
            // Every round starts from nothing. restart() comes last because it loads the file and
            // drops the token and key the previous round left in memory.
            QFile::remove(path());
            keychain_->entries.clear();
            restart();
            ASSERT_TRUE(save(QStringLiteral("token")));
            // A bystander: dropping the damaged token must not take unrelated entries with it.
            ASSERT_TRUE(store_->setString(QStringLiteral("username"), QStringLiteral("kept")));
            if (readBefore) {
                ASSERT_EQ(read(), QStringLiteral("token"));
            }
            c.damage(*this);
            // Cleared after the damage, so that the count below covers the read alone.
            reports_.clear();

            EXPECT_EQ(read(), QString());
            ASSERT_EQ(reports_.size(), 1u);
            EXPECT_EQ(reports_[0].reason, kCorrupted);
            EXPECT_FALSE(reports_[0].error.text.isEmpty());
            EXPECT_TRUE(reports_[0].error.exception);
            ASSERT_TRUE(reports_[0].stack.has_value());
            EXPECT_FALSE(reports_[0].stack->text().isEmpty());
            EXPECT_FALSE(store_->contains(kTokenKey));
            EXPECT_EQ(store_->getString(QStringLiteral("username")), QStringLiteral("kept"));
            // Gone for good: the next read has nothing to report.
            EXPECT_EQ(read(), QString());
            EXPECT_EQ(reports_.size(), 1u);
        }
    }
}

TEST_F(AppPreferencesTest, ReportsNeverCarryTheSecrets)
{
    ASSERT_TRUE(save(QStringLiteral("secret-token")));
    // The key in its Base64 form, the way it would show up if a keychain value were put into a
    // message.
    const QString key = QString::fromLatin1(keychain_->entries.value(kKeychainName));
    QByteArray cipher = QByteArray::fromBase64(cipherText().toLatin1());
    // Breaks the padding, so that the read fails after the key, the IV and the ciphertext have all
    // been handled and could slip into the message.
    cipher.back() = static_cast<char>(cipher.back() ^ 0x01);
    const QString damaged = QString::fromLatin1(cipher.toBase64());
    replaceCipherText(damaged);
    read();
    ASSERT_EQ(reports_.size(), 1u);
    for (const QString &text : {reports_[0].error.text, reports_[0].reason}) {
        EXPECT_FALSE(text.contains(QStringLiteral("secret-token")));
        EXPECT_FALSE(text.contains(key));
        EXPECT_FALSE(text.contains(damaged));
    }
}

TEST_F(AppPreferencesTest, DamagedTokenNeverDeletesThePreferenceItNames)
{
    // A token text that happens to be another key holding a number must not
    // have that key removed as if it were the token's index entry.
    ASSERT_TRUE(save(QStringLiteral("token")));
    ASSERT_TRUE(store_->setString(QStringLiteral("username"), QStringLiteral("7")));
    // "username" passes as Base64 but decodes to 6 bytes, not a whole block, and index 7 is beyond
    // a list of one IV, so the token counts as damaged while its text names a real preference.
    ASSERT_TRUE(store_->setString(kTokenKey, QStringLiteral("username")));
    EXPECT_EQ(read(), QString());
    EXPECT_EQ(store_->getString(QStringLiteral("username")), QStringLiteral("7"));
}

TEST_F(AppPreferencesTest, AKeyNotFoundKeepsTheTokenUnreadForTheRun)
{
    // A locked keyring answers "not found" for a key it holds.
    ASSERT_TRUE(save(QStringLiteral("token")));
    ASSERT_TRUE(store_->setString(QStringLiteral("password"), QStringLiteral("p")));
    // take() removes the key and returns it, so the same key can be put back for the unlocked run.
    const QByteArray key = keychain_->entries.take(kKeychainName);
    const QByteArray before = fileContent();
    restart();
    keychain_->calls.clear();

    EXPECT_EQ(read(), QString());
    EXPECT_EQ(read(), QString());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].reason, kCorrupted);
    EXPECT_TRUE(reports_[0].error.text.contains(QStringLiteral("Missing authentication encryption key")))
        << reports_[0].error.text.toStdString();
    // Unlike the damaged cases, the token stays on disk: its ciphertext is good and becomes
    // readable once the key is back.
    EXPECT_EQ(fileContent(), before);
    // Asked once: the answer holds for the run, so a locked keyring is not
    // asked to unlock again at every request.
    EXPECT_EQ(keychain_->calls, QStringList{QStringLiteral("read:") + kKeychainName});

    // Unlocked: the next run reads the token again.
    keychain_->entries.insert(kKeychainName, key);
    restart();
    EXPECT_EQ(read(), QStringLiteral("token"));

    // Or a new sign-in in the same run replaces it.
    keychain_->entries.clear();
    restart();
    EXPECT_EQ(read(), QString());
    // With the key missing a save makes a new one, and the token under the old key is replaced.
    // The restart below shows that the new key reached the keychain.
    ASSERT_TRUE(save(QStringLiteral("next")));
    EXPECT_EQ(read(), QStringLiteral("next"));
    restart();
    EXPECT_EQ(read(), QStringLiteral("next"));
}

TEST_F(AppPreferencesTest, NoTokenReadsEmptyWithoutAskingTheKeychain)
{
    // Set to fail so that a needless request could not pass unnoticed; the empty call list then
    // shows that none was made.
    keychain_->failing = true;
    EXPECT_EQ(read(), QString());
    EXPECT_TRUE(keychain_->calls.isEmpty());
    EXPECT_TRUE(reports_.empty());
}

TEST_F(AppPreferencesTest, FormerKeyEntryIsMovedToTheKeychain)
{
    // Builds the former layout from a current one: save normally, then move the key text from the
    // keychain into the preferences entry.
    ASSERT_TRUE(save(QStringLiteral("token")));
    const QByteArray keyText = keychain_->entries.value(kKeychainName);
    keychain_->entries.clear();
    ASSERT_TRUE(store_->setString(kLegacyKey, QString::fromLatin1(keyText)));
    restart();

    EXPECT_EQ(read(), QStringLiteral("token"));
    EXPECT_EQ(keychain_->entries.value(kKeychainName), keyText);
    EXPECT_FALSE(store_->contains(kLegacyKey));
    // Loaded anew from disk, because the key must be gone from the file and not just from the
    // store in memory.
    EXPECT_FALSE(KeyValueStore::load(path())->contains(kLegacyKey));
    EXPECT_TRUE(reports_.empty());
}

TEST_F(AppPreferencesTest, FormerKeyEntryIsUsedForANewTokenToo)
{
    // A recognisable key, so the check below can tell that this one was adopted and no fresh one
    // was made in its place.
    const QByteArray legacy = QByteArray(32, '\x07').toBase64();
    ASSERT_TRUE(store_->setString(kLegacyKey, QString::fromLatin1(legacy)));
    ASSERT_TRUE(save(QStringLiteral("token")));
    EXPECT_EQ(keychain_->entries.value(kKeychainName), legacy);
    EXPECT_FALSE(store_->contains(kLegacyKey));
    restart();
    EXPECT_EQ(read(), QStringLiteral("token"));
}

TEST_F(AppPreferencesTest, FormerKeyEntryStaysWhenTheKeychainRefusesIt)
{
    ASSERT_TRUE(save(QStringLiteral("token")));
    const QByteArray keyText = keychain_->entries.value(kKeychainName);
    keychain_->entries.clear();
    // Only writes fail; a read still answers normally and finds no key, which is what starts the
    // move.
    keychain_->failWrites = true;
    ASSERT_TRUE(store_->setString(kLegacyKey, QString::fromLatin1(keyText)));
    restart();

    EXPECT_EQ(read(), QStringLiteral("token"));
    EXPECT_TRUE(keychain_->entries.isEmpty());
    // The entry is now the only copy of the key. Removing it before the keychain has accepted the
    // key would make the token unreadable for good.
    EXPECT_TRUE(store_->contains(kLegacyKey));

    // The move is tried again, and succeeds once the keychain takes it.
    keychain_->failWrites = false;
    // No restart in between: although the key worked from the former entry, the instance still has
    // to remember that the move is open.
    EXPECT_EQ(read(), QStringLiteral("token"));
    EXPECT_EQ(keychain_->entries.value(kKeychainName), keyText);
    EXPECT_FALSE(store_->contains(kLegacyKey));
}

TEST_F(AppPreferencesTest, AFailingKeychainReadsAsSignedOutReportsOnceAndDeletesNothing)
{
    ASSERT_TRUE(save(QStringLiteral("token")));
    ASSERT_TRUE(store_->setString(QStringLiteral("password"), QStringLiteral("p")));
    const QByteArray before = fileContent();
    keychain_->failing = true;
    restart();
    keychain_->calls.clear();

    // The flag tells of a failed read, so it stays false until a read has been tried and goes back
    // to false once one succeeds.
    EXPECT_FALSE(preferences_->storedSignInLocked()) << "nothing was read yet";
    for (int request = 0; request < 3; ++request)
        EXPECT_EQ(read(), QString());
    // The sign-in screen says why the start is signed out.
    EXPECT_TRUE(preferences_->storedSignInLocked());
    EXPECT_EQ(fileContent(), before);
    // A failure is not remembered the way "not found" is: each read asks again, so the token comes
    // back below without a restart. Only the report is limited to one.
    EXPECT_EQ(keychain_->calls.filter(QStringLiteral("read:")).size(), 3);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(reports_[0].error.text.contains(QStringLiteral("Keychain unavailable")))
        << reports_[0].error.text.toStdString();
    EXPECT_NE(reports_[0].reason, kCorrupted);

    keychain_->failing = false;
    EXPECT_EQ(read(), QStringLiteral("token"));
    EXPECT_FALSE(preferences_->storedSignInLocked());
    EXPECT_EQ(reports_.size(), 1u);
}

// Without a keychain to keep the key, a sign-in lasts for this run only: the
// token is kept in memory, nothing of it reaches the file, and a token stored
// before (another sign-in) goes, so the next start is signed out.
TEST_F(AppPreferencesTest, AFailingKeychainKeepsTheSignInForThisRunOnly)
{
    // Covers both ways of failing: the key lookup itself gives an error, or it answers but the new
    // key cannot be stored.
    for (bool everythingFails : {false, true}) {
        SCOPED_TRACE(everythingFails ? "keychain failing" : "keychain writes failing");
        keychain_->failing = everythingFails;
        keychain_->failWrites = !everythingFails;
        restart();
        reports_.clear();
        EXPECT_TRUE(save(QStringLiteral("token")));
        EXPECT_TRUE(preferences_->signInKeptForThisRunOnly());
        // No entry at all, so not even an IV may be left behind by the attempt.
        EXPECT_TRUE(store_->keys().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path()));
        EXPECT_EQ(read(), QStringLiteral("token"));
        // A refreshed token replaces it, in memory too.
        EXPECT_TRUE(save(QStringLiteral("renewed")));
        EXPECT_EQ(read(), QStringLiteral("renewed"));
        EXPECT_TRUE(reports_.empty()) << "not an error of the program's";
        restart();
        EXPECT_EQ(read(), QString());
        EXPECT_FALSE(preferences_->signInKeptForThisRunOnly());
    }

    // A sign-in stored while the keychain worked, then another without it.
    keychain_->failing = false;
    keychain_->failWrites = false;
    restart();
    ASSERT_TRUE(save(QStringLiteral("stored")));
    keychain_->failing = true;
    restart();
    EXPECT_TRUE(save(QStringLiteral("this run")));
    // The earlier token goes although the new one cannot be stored; otherwise the next start would
    // bring back the wrong account.
    EXPECT_FALSE(store_->contains(kTokenKey));
    EXPECT_EQ(read(), QStringLiteral("this run"));
    // Signing out ends it at once.
    test::runSync(preferences_->clearCurrentUserData());
    EXPECT_EQ(read(), QString());
    EXPECT_FALSE(preferences_->signInKeptForThisRunOnly());
    // With the keychain answering again, an earlier token left in the file could be read, so this
    // is the moment a leftover would show.
    keychain_->failing = false;
    restart();
    EXPECT_EQ(read(), QString()) << "the next start signed in as the earlier account";

    EXPECT_TRUE(save(QStringLiteral("token")));
    EXPECT_FALSE(preferences_->signInKeptForThisRunOnly());
    EXPECT_EQ(read(), QStringLiteral("token"));
}

TEST_F(AppPreferencesTest, AFailingStoreAnswersFalse)
{
    ASSERT_TRUE(save(QStringLiteral("old")));
    breakTheFolder();
    EXPECT_FALSE(save(QStringLiteral("new")));
    // Answered from memory, as the file went with its folder: a failed save must not replace the
    // token held there.
    EXPECT_EQ(read(), QStringLiteral("old"));
}

TEST_F(AppPreferencesTest, ConcurrentFirstSavesMakeOneKey)
{
    auto late = std::make_shared<LateKeychain>();
    // The late keychain leaves a gap between asking for the key and getting it, which the plain
    // fake does not offer.
    preferences_ = std::make_unique<AppPreferences>(store_, late);

    auto first = preferences_->saveAccessToken(QStringLiteral("first"));
    // Started before the event loop has delivered anything to the first save. If each made a key
    // of its own, the later key would overwrite the earlier one and a token could be left
    // encrypted under a lost key.
    auto second = preferences_->saveAccessToken(QStringLiteral("second"));
    EXPECT_TRUE(test::runSync(std::move(first)));
    EXPECT_TRUE(test::runSync(std::move(second)));

    EXPECT_EQ(late->inner.calls.filter(QStringLiteral("write:")).size(), 1);
    // One read and one write for two saves: the second waits for the key the first has asked for.
    EXPECT_EQ(late->inner.calls.filter(QStringLiteral("read:")).size(), 1);
    EXPECT_EQ(store_->getStringList(kIvListKey).value().size(), 2);
    EXPECT_EQ(test::runSync(preferences_->_readAuthString()), QStringLiteral("second"));
    // A new instance on a freshly loaded file, so the token must decrypt with the one key that was
    // stored.
    preferences_ = std::make_unique<AppPreferences>(KeyValueStore::load(path()), late);
    EXPECT_EQ(test::runSync(preferences_->_readAuthString()), QStringLiteral("second"));
}

// Token, IV list and index entry belong together. Written in separate steps, a process ending in
// between would leave a token without its IV.
TEST_F(AppPreferencesTest, EachTokenActionIsOneWrite)
{
    ASSERT_TRUE(store_->setString(QStringLiteral("password"), QStringLiteral("PW==")));
    // The saved password uses the same scheme as the token: its text names an entry holding a
    // number. Signing out has to remove both within its single write.
    ASSERT_TRUE(store_->setString(QStringLiteral("PW=="), QStringLiteral("3")));
    struct Case {
        const char *action;
        std::function<void(AppPreferencesTest &)> run;
    };
    const Case cases[] = {
        {"first sign-in", [](AppPreferencesTest &t) { ASSERT_TRUE(t.save(QStringLiteral("first"))); }},
        {"token replaced", [](AppPreferencesTest &t) { ASSERT_TRUE(t.save(QStringLiteral("second"))); }},
        {"sign-in data cleared", [](AppPreferencesTest &t) { test::runSync(t.preferences_->clearAuthData()); }},
        {"token stored again", [](AppPreferencesTest &t) { ASSERT_TRUE(t.save(QStringLiteral("third"))); }},
        {"signed out", [](AppPreferencesTest &t) { test::runSync(t.preferences_->clearCurrentUserData()); }},
    };
    // The order matters, since each action works on what the one before left: there must be a
    // token to replace, to clear and to sign out of.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        const int before = store_->saveCount();
        c.run(*this);
        EXPECT_EQ(store_->saveCount(), before + 1);
    }
    EXPECT_FALSE(store_->contains(QStringLiteral("PW==")));
}

TEST_F(AppPreferencesTest, SignOutKeepsThePersonalSettingsOnly)
{
    ASSERT_TRUE(save(QStringLiteral("token")));
    // Noted before the sign-out, because the entry's name can only be found through the token,
    // which is about to go.
    const QString index = cipherText();
    auto set = [this](const QString &key, const QString &value) { ASSERT_TRUE(store_->setString(key, value)); };
    set(QStringLiteral("password"), QStringLiteral("PW=="));
    set(QStringLiteral("PW=="), QStringLiteral("3"));
    set(QStringLiteral("OrlixVPNLocalization"), QStringLiteral("ru"));
    set(QStringLiteral("privacy"), QStringLiteral("false"));
    set(QStringLiteral("dev_override_url"), QStringLiteral("https://dev.example/api"));
    set(QStringLiteral("dev_override_port"), QStringLiteral("8443"));
    ASSERT_TRUE(store_->setBool(QStringLiteral("dev_logs_enabled"), true));
    // Every settings key gets a text whatever type it normally holds; only its presence is checked
    // afterwards.
    for (SettingsPrefKey key : kAllSettingsPrefKeys)
        set(settingsPrefKeyName(key), QStringLiteral("x"));
    const QStringList untouched = {
        QStringLiteral("orlix.failover.lastApi"),   QStringLiteral("orlix.failover.manifest"),
        QStringLiteral("remote_app_config_v1"),     QStringLiteral("vpn_last_connect_ip"),
        QStringLiteral("vpn_last_connect_country"), QStringLiteral("fcm_push_token"),
    };
    for (const QString &key : untouched)
        set(key, QStringLiteral("kept ") + key);
    // Larger than 32 bits can hold, so a store that narrowed integers would fail the comparison
    // below.
    ASSERT_TRUE(store_->setInt(QStringLiteral("orlix.failover.manifestSavedAt"), 1'700'000'000'000));

    test::runSync(preferences_->clearCurrentUserData());

    // Read back from disk, so the checks cover what the next start will find.
    auto current = KeyValueStore::load(path());
    EXPECT_EQ(current->getString(QStringLiteral("username")), QString()); // present, empty
    EXPECT_EQ(current->getString(QStringLiteral("OrlixVPNLocalization")), QStringLiteral("ru"));
    EXPECT_EQ(current->getString(QStringLiteral("privacy")), QStringLiteral("false"));
    EXPECT_EQ(current->getString(QStringLiteral("dev_override_url")), QStringLiteral("https://dev.example/api"));
    EXPECT_EQ(current->getString(QStringLiteral("dev_override_port")), QStringLiteral("8443"));
    EXPECT_EQ(current->getBool(QStringLiteral("dev_logs_enabled")), true);
    for (const QString &gone : {kTokenKey, index, QStringLiteral("password"), QStringLiteral("PW==")})
        EXPECT_FALSE(current->contains(gone)) << gone.toStdString();
    for (SettingsPrefKey key : kAllSettingsPrefKeys)
        EXPECT_FALSE(current->contains(settingsPrefKeyName(key))) << toString(key).toStdString();
    for (const QString &key : untouched)
        EXPECT_EQ(current->getString(key), QStringLiteral("kept ") + key);
    EXPECT_EQ(current->getInt(QStringLiteral("orlix.failover.manifestSavedAt")), 1'700'000'000'000);
    EXPECT_TRUE(current->contains(kIvListKey));
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(test::runSync(preferences_->_readAuthString()), QString());
}

TEST_F(AppPreferencesTest, SignOutKeepsAStoredUserNameAndEmptyDefaults)
{
    ASSERT_TRUE(test::runSync(preferences_->saveUsername(QStringLiteral("alice"))));
    test::runSync(preferences_->clearCurrentUserData());
    EXPECT_EQ(preferences_->username(), QStringLiteral("alice"));
    // The store answers with an optional, so this passes only if the entry exists. Signing out
    // writes empty defaults for settings that were never set.
    EXPECT_EQ(store_->getString(QStringLiteral("OrlixVPNLocalization")), QString());
    EXPECT_EQ(store_->getString(QStringLiteral("privacy")), QString());
    EXPECT_EQ(store_->getBool(QStringLiteral("dev_logs_enabled")), false);
}

TEST_F(AppPreferencesTest, SignOutFailureIsReportedNotThrown)
{
    ASSERT_TRUE(save(QStringLiteral("token")));
    breakTheFolder();
    EXPECT_NO_THROW(test::runSync(preferences_->clearCurrentUserData()));
    // Exactly one report: the store failed, but the keychain still works in this test.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].reason, QStringLiteral("[AppPreferences] Ошибка при очистке данных пользователя"));
}

TEST_F(AppPreferencesTest, ASignOutThatCannotWipeTheTokenLeavesItUnreadable)
{
    ASSERT_TRUE(save(QStringLiteral("token")));
    // Read once, so this run holds the decrypted token in memory too.
    ASSERT_EQ(read(), QStringLiteral("token"));
    // The store cannot take its lock, so the wipe never reaches the disk.
    const QString lock = path() + QStringLiteral(".lock");
    // A folder sits where the lock file belongs, so the lock cannot be taken while the preferences
    // file stays readable.
    ASSERT_TRUE(QDir().mkpath(lock));

    EXPECT_NO_THROW(test::runSync(preferences_->clearCurrentUserData()));

    EXPECT_TRUE(fileContent().contains(kTokenKey.toUtf8())) << "the token is still on disk";
    // The second line of defence: a ciphertext that cannot be wiped is made useless by removing
    // its key.
    EXPECT_FALSE(keychain_->entries.contains(kKeychainName)) << "but its key is gone";
    EXPECT_EQ(read(), QString());
    ASSERT_FALSE(reports_.empty());
    EXPECT_EQ(reports_[0].reason, QStringLiteral("[AppPreferences] Ошибка при очистке данных пользователя"));
    // The obstacle goes first, or the save for the next account would fail as the wipe did.
    ASSERT_TRUE(QDir(lock).removeRecursively());
    restart();
    EXPECT_EQ(read(), QString()) << "the next start is signed out";
    // The old key is gone, so this sign-in needs a new one and must replace the leftover
    // ciphertext.
    ASSERT_TRUE(save(QStringLiteral("next account")));
    EXPECT_EQ(read(), QStringLiteral("next account"));
}

TEST_F(AppPreferencesTest, AKeyThatCannotLeaveTheKeychainIsReportedToo)
{
    ASSERT_TRUE(save(QStringLiteral("token")));
    const QString lock = path() + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkpath(lock));
    // Now both ways out are blocked, the wipe of the file and the removal of the key, and each
    // failure gets its own report, the store's first.
    keychain_->failing = true;

    EXPECT_NO_THROW(test::runSync(preferences_->clearCurrentUserData()));

    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[1].reason,
              QStringLiteral("[AppPreferences] Could not remove the access token key from the keychain"));
    EXPECT_EQ(read(), QString()) << "this run reads no token after the sign-out";
    ASSERT_TRUE(QDir(lock).removeRecursively());
}

TEST_F(AppPreferencesTest, SavedPasswordGoesWithItsEntryOnlyWhenThatIsANumber)
{
    struct Case {
        const char *entryValue;
        bool entryRemoved;
    };
    // A number marks the named entry as an index entry, so "12" goes along with the password;
    // "twelve" could be any other preference and stays.
    for (const Case &c : {Case{"12", true}, Case{"twelve", false}}) {
        SCOPED_TRACE(c.entryValue);
        ASSERT_TRUE(store_->setString(QStringLiteral("password"), QStringLiteral("entry")));
        ASSERT_TRUE(store_->setString(QStringLiteral("entry"), QString::fromLatin1(c.entryValue)));
        test::runSync(preferences_->removeSavedPassword());
        EXPECT_FALSE(store_->contains(QStringLiteral("password")));
        EXPECT_EQ(store_->contains(QStringLiteral("entry")), !c.entryRemoved);
    }
    // With no password stored any more, removing it again must do nothing and not throw.
    EXPECT_NO_THROW(test::runSync(preferences_->removeSavedPassword()));
}

TEST_F(AppPreferencesTest, ReadsAnswerTheirDefaultsWhenAbsent)
{
    EXPECT_TRUE(preferences_->getBool(SettingsPrefKey::isRecommended, true));
    EXPECT_FALSE(preferences_->getBool(SettingsPrefKey::isKillSwitch));
    EXPECT_FALSE(preferences_->getBoolParam());
    // Absence is told in two ways: the user name and the cached config answer nullopt, while
    // localization and the settings strings answer an empty string.
    EXPECT_EQ(preferences_->username(), std::nullopt);
    EXPECT_EQ(preferences_->cachedAppConfig(), std::nullopt);
    EXPECT_EQ(preferences_->localization(), QString());
    EXPECT_EQ(preferences_->getSettingsString(SettingsPrefKey::lastSelectedServer), QString());

    ASSERT_TRUE(test::runSync(preferences_->saveBool(SettingsPrefKey::isRecommended, false)));
    ASSERT_TRUE(test::runSync(preferences_->saveSettingsString(SettingsPrefKey::lastSelectedServer, "{}")));
    test::runSync(preferences_->saveCachedAppConfig(QStringLiteral("{\"a\":1}")));
    restart();
    // A stored false must win over the default true given here, or a setting switched off would
    // come back on after a restart.
    EXPECT_FALSE(preferences_->getBool(SettingsPrefKey::isRecommended, true));
    // Read through the raw store, which pins the entry names in the file: a renamed key would lose
    // the settings users already have.
    EXPECT_EQ(store_->getBool(QStringLiteral("isRecommended")), false);
    EXPECT_EQ(store_->getString(QStringLiteral("lastSelectedServer")), QStringLiteral("{}"));
    EXPECT_EQ(preferences_->cachedAppConfig(), QStringLiteral("{\"a\":1}"));
}

} // namespace
} // namespace orlix
