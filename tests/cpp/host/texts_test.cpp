// The texts of a refused runtime start and of a failed delegate binding.
#include <gtest/gtest.h>

#include "host/clr_host.h"
#include "host/delegates.h"

using namespace velmora;

// Pins the exact wording of two error messages. CoreClrInitException shows its code as hex and
// then lists the domain name, the executable and the properties as <key>='value' pairs.
// format_delegate_error shows its code as a signed decimal instead. The tests compare whole
// strings, so a changed space, quote or property order fails here.
TEST(CoreClrInitException, MessageNamesCodeDomainExecutableAndEveryProperty) {
    const char* values[] = {"", "/a;/b", "/a;/b", "/a;/b", "UseLatestBehaviorWhenTFMNotSpecified"};
    // Values pair with kDomainPropertyKeys by index, so they must keep that array's order and
    // number. The empty first value must still be printed, as ''.
    CoreClrInitException error(-2147467259, "/usr/bin/python3", "VelmoraCLRHostDomain", kDomainPropertyKeys, values,
                               kDomainPropertyCount);
    EXPECT_STREQ(error.what(),
                 "coreclr_initialize failed (0x80004005) [<APP_DOMAIN_NAME>='VelmoraCLRHostDomain',"
                 "<HOST_EXE_PATH>='/usr/bin/python3',<TRUSTED_PLATFORM_ASSEMBLIES>='',"
                 "<APP_PATHS>='/a;/b',<APP_NI_PATHS>='/a;/b',<NATIVE_DLL_SEARCH_DIRECTORIES>='/a;/b',"
                 "<AppDomainCompatSwitch>='UseLatestBehaviorWhenTFMNotSpecified']");
}

TEST(CoreClrInitException, CodeInLowerCaseHexWithoutLeadingZeros) {
    const char* keys[] = {"K"};
    const char* values[] = {"V"};
    struct Case {
        std::int32_t code;
        const char* hex;
    };
    // A negative code prints as its 32-bit two's complement pattern, so -1 gives ffffffff. The
    // last case is the lowest int32, written as a subtraction because 2147483648 does not fit in
    // an int.
    for (Case c : {Case{1, "1"}, Case{0xABC, "abc"}, Case{-1, "ffffffff"}, Case{0x7fffffff, "7fffffff"},
                   Case{-2147483647 - 1, "80000000"}}) {
        CoreClrInitException error(c.code, "e", "D", keys, values, 1);
        EXPECT_EQ(std::string(error.what()),
                  std::string("coreclr_initialize failed (0x") + c.hex +
                      ") [<APP_DOMAIN_NAME>='D',<HOST_EXE_PATH>='e',<K>='V']");
    }
}

TEST(CoreClrInitException, CopiesKeepTheMessage) {
    const char* keys[] = {"K"};
    const char* values[] = {"V"};
    CoreClrInitException original(5, "e", "D", keys, values, 1);
    CoreClrInitException copy = original;
    EXPECT_STREQ(copy.what(), original.what());
    // On two char pointers EXPECT_NE compares addresses, not text, so each object must hold its
    // own buffer.
    EXPECT_NE(copy.what(), original.what());
    const std::exception& as_base = copy;
    EXPECT_STREQ(as_base.what(), "coreclr_initialize failed (0x5) [<APP_DOMAIN_NAME>='D',<HOST_EXE_PATH>='e',<K>='V']");
}

TEST(FormatDelegateError, NamesTypeAssemblyMethodAndDecimalNumber) {
    EXPECT_EQ(format_delegate_error("PxrInterop.Velmora.Terrik", "Velmora.Plexor.Interop.ExchangeHost",
                                    "SetPyStrBuilderCallback", -2146233069),
              "While initializing the host for the 'Velmora.Plexor.Interop.ExchangeHost "
              "(Assembly=PxrInterop.Velmora.Terrik)' type, an error occurred - Method "
              "'SetPyStrBuilderCallback' not found (error=-2146233069)");
    EXPECT_EQ(format_delegate_error("A", "T", "M", 7),
              "While initializing the host for the 'T (Assembly=A)' type, an error occurred - Method 'M' not found "
              "(error=7)");
}
