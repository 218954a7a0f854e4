// AES layer: a vector made independently with the openssl command line, round trips across block
// boundaries, the ways a sealed blob can be broken, key length and the key setting.
#include "Lockbox.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
const std::string kKey = "0123456789abcdef";
const QByteArray kIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray kPlain = "Tarnwell sealed {\"a\":1}";
// openssl enc -aes-128-cbc -K 3031...6566 -iv 0001...0e0f
const QByteArray kSealed = kIv + QByteArray::fromHex("2aeb00b2c5acb61dfb5f83cca89a16ac8f954f3636296b84defded40f22fd56b");

// Reinterprets the array's storage as the unsigned bytes that Lockbox takes.
const unsigned char *bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }
// Turns a result into a QByteArray so it can be compared with the byte-array constants above.
QByteArray toQt(const std::vector<unsigned char> &v) { return QByteArray(reinterpret_cast<const char *>(v.data()), int(v.size())); }
} // namespace

class TestLockbox : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs this after each test function, so a key variable set in keyComesFromTheSetting does
    // not carry over into later tests.
    void cleanup()
    {
        qunsetenv("TARNWELL_CONFIG_KEY");
        qunsetenv("TARNWELL_CONFIG_KEY_FILE");
    }

    void matchesIndependentVector()
    {
        auto box = Lockbox::newInstance(kKey);
        QVERIFY(box);
        // Starts with one byte, so the test can check that decrypt appends after existing content
        // instead of replacing it.
        std::vector<unsigned char> out{'x'};
        QVERIFY(box->decrypt(bytes(kSealed), size_t(kSealed.size()), out));
        QCOMPARE(toQt(out), "x" + kPlain); // appended, never replacing

        std::vector<unsigned char> sealed;
        // With the IV fixed, encryption is deterministic and must reproduce the external vector
        // byte for byte.
        QVERIFY(box->encrypt(bytes(kPlain), size_t(kPlain.size()), bytes(kIv), sealed));
        QCOMPARE(toQt(sealed), kSealed);
    }

    void roundTripsAcrossBlockSizes_data()
    {
        QTest::addColumn<int>("length");
        // Lengths on both sides of each block boundary, plus empty input and a large one.
        for (int n : {0, 1, 15, 16, 17, 31, 32, 4096})
            QTest::addRow("%d bytes", n) << n;
    }
    void roundTripsAcrossBlockSizes()
    {
        QFETCH(int, length);
        QByteArray plain(length, '\0');
        for (int i = 0; i < length; ++i)
            plain[i] = char(i * 7 + 3);
        auto box = Lockbox::newInstance(kKey);
        std::vector<unsigned char> sealed;
        QVERIFY(box->encrypt(bytes(plain), size_t(plain.size()), sealed));
        // PKCS#7 always pads, so the sealed size is the IV plus the next whole block above length:
        // 15 gives 16 + 16 = 32, and 16 gives 16 + 32 = 48.
        QCOMPARE(int(sealed.size()), 16 + (length / 16 + 1) * 16);
        std::vector<unsigned char> again;
        QVERIFY(box->encrypt(bytes(plain), size_t(plain.size()), again));
        QVERIFY2(sealed != again, "each seal takes a fresh IV");
        std::vector<unsigned char> out;
        QVERIFY(box->decrypt(sealed.data(), sealed.size(), out));
        QCOMPARE(toQt(out), plain);
    }

    void refusesBrokenInput_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("empty") << QByteArray() << QByteArray::fromStdString(kKey);
        QTest::newRow("IV only") << kIv << QByteArray::fromStdString(kKey);
        // Length is not a multiple of 16, so decrypt refuses before any cipher work.
        QTest::newRow("not whole blocks") << kSealed.left(kSealed.size() - 3) << QByteArray::fromStdString(kKey);
        // Whole blocks remain, so only the padding check on the shortened ciphertext is left to
        // refuse this input.
        QTest::newRow("last block cut") << kSealed.left(kSealed.size() - 16) << QByteArray::fromStdString(kKey);
        QByteArray flipped = kSealed;
        // Changing the last ciphertext byte garbles the whole final plaintext block, and the
        // padding check is expected to catch that.
        flipped[flipped.size() - 1] = char(flipped.at(flipped.size() - 1) ^ 0x5a);
        QTest::newRow("last byte changed") << flipped << QByteArray::fromStdString(kKey);
        QTest::newRow("wrong key") << kSealed << QByteArray("fedcba9876543210");
    }
    void refusesBrokenInput()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, key);
        auto box = Lockbox::newInstance(key.toStdString());
        QVERIFY(box);
        // The 'k' must still be there afterwards: a refused decrypt leaves out untouched.
        std::vector<unsigned char> out{'k'};
        QVERIFY(!box->decrypt(bytes(data), size_t(data.size()), out));
        QCOMPARE(toQt(out), QByteArray("k"));
    }

    void keyMustBeSixteenBytes_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("made");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("15") << QByteArray(15, 'k') << false;
        QTest::newRow("16") << QByteArray(16, 'k') << true;
        QTest::newRow("17") << QByteArray(17, 'k') << false;
        QTest::newRow("32") << QByteArray(32, 'k') << false;
    }
    void keyMustBeSixteenBytes()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, made);
        // Converting the shared_ptr to bool tells whether newInstance built a box.
        QCOMPARE(bool(Lockbox::newInstance(key.toStdString())), made);
    }

    void keyComesFromTheSetting()
    {
        // Expects an empty key while neither variable is set.
        QCOMPARE(Lockbox::configuredKey(), std::string());
        QTemporaryDir dir;
        const QString file = dir.filePath("key");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The CRLF ending checks that only the first line is taken and that its carriage return is
        // dropped.
        f.write("fromfile12345678\r\nsecond line\n");
        f.close();
        qputenv("TARNWELL_CONFIG_KEY_FILE", file.toLocal8Bit());
        QCOMPARE(Lockbox::configuredKey(), std::string("fromfile12345678"));
        // Set after the file variable, so the direct variable must take precedence over it.
        qputenv("TARNWELL_CONFIG_KEY", "fromenv123456789");
        QCOMPARE(Lockbox::configuredKey(), std::string("fromenv123456789"));
    }

    void hexIsLowerCase()
    {
        // Covers a zero byte, both nibble positions and letter digits, which must come out lower
        // case.
        QCOMPARE(Lockbox::toHex({0x00, 0x0f, 0xa5, 0xff}), std::string("000fa5ff"));
    }
};

QTEST_GUILESS_MAIN(TestLockbox)
#include "tst_lockbox.moc"
