// The rights table, its registration and the authorization check, in this process, each case
// against a rights database file of its own. Prints every failure with the values involved and
// exits non-zero when there was one.
#import <Foundation/Foundation.h>
#import <Security/Security.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#import "Common.h"
#import "RemoteObject.h"

static int failures;

#define CHECK(condition, ...)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            failures++;                                                                            \
            fprintf(stderr, "%s:%d: failed: %s\n    ", __FILE__, __LINE__, #condition);            \
            fprintf(stderr, "%s\n", [[NSString stringWithFormat:__VA_ARGS__] UTF8String]);         \
        }                                                                                          \
    } while (0)

static const char *kDescriptionKey = "Authenticator is trying to launch Corvane authentication wrapper Launcher";

// A fresh directory for the case and its database path, set for Authorization Services.
static NSString *FreshDatabase(void)
{
    char directory[] = "/tmp/machelper-rights-XXXXXX";
    if (mkdtemp(directory) == NULL) {
        perror("mkdtemp");
        exit(2);
    }
    NSString *path = [[NSString stringWithUTF8String:directory] stringByAppendingPathComponent:@"rights.plist"];
    setenv("CORVANE_AUTHORIZATION_DB", [path fileSystemRepresentation], 1);
    return path;
}

static void RemoveDatabase(NSString *path)
{
    [[NSFileManager defaultManager] removeItemAtPath:[path stringByDeletingLastPathComponent] error:NULL];
}

static void WriteRights(NSString *path, NSDictionary *rights)
{
    NSData *data = [NSPropertyListSerialization dataWithPropertyList:rights
                                                              format:NSPropertyListXMLFormat_v1_0
                                                             options:0
                                                               error:NULL];
    [data writeToFile:path atomically:YES];
}

static NSDictionary *ReadRights(NSString *path)
{
    NSData *data = [NSData dataWithContentsOfFile:path];
    return data != nil ? [NSPropertyListSerialization propertyListWithData:data options:0 format:NULL error:NULL] : nil;
}

static NSData *ExternalForm(void)
{
    AuthorizationRef authorization = NULL;
    AuthorizationExternalForm externalForm;
    OSStatus created = AuthorizationCreate(NULL, NULL, kAuthorizationFlagDefaults, &authorization);
    OSStatus made = AuthorizationMakeExternalForm(authorization, &externalForm);
    CHECK(created == errAuthorizationSuccess && made == errAuthorizationSuccess, @"create %d, external form %d",
          (int)created, (int)made);
    AuthorizationFree(authorization, kAuthorizationFlagDefaults);
    return [NSData dataWithBytes:&externalForm length:sizeof externalForm];
}

static NSData *Bytes(NSUInteger count)
{
    return [NSMutableData dataWithLength:count];
}

static void TestTable(void)
{
    NSDictionary *info = [Common commandInfo];
    CHECK(info == [Common commandInfo], @"the table is built anew on a second call");
    NSDictionary *expected = @{
        @"replyString:authorization:withReply:" : @{
            @"authRightName" : @"com.talvik.cv.replyString",
            @"authRightDefault" : @"allow",
            // No translation is installed: the key itself.
            @"authRightDescription" : [NSString stringWithUTF8String:kDescriptionKey],
        },
    };
    CHECK([info isEqual:expected], @"table %@", info);

    struct {
        SEL command;
        NSString *right;
    } cases[] = {
        {@selector(replyString:authorization:withReply:), @"com.talvik.cv.replyString"},
        {@selector(launchCorvaneApplication:authorization:withReply:), nil},
        {NULL, nil},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        NSString *right = [Common authorizationRightForCommand:cases[i].command];
        CHECK(right == cases[i].right || [right isEqual:cases[i].right], @"%s: right %@, expected %@",
              cases[i].command ? sel_getName(cases[i].command) : "NULL", right, cases[i].right);
    }

    NSMutableArray *calls = [NSMutableArray array];
    [Common enumerateRightsUsingBlock:^(NSString *authRightName, id authRightDefault, NSString *authRightDesc) {
        [calls addObject:@[ authRightName, authRightDefault, authRightDesc ]];
    }];
    NSArray *expectedCalls = @[ @[ @"com.talvik.cv.replyString", @"allow", [NSString stringWithUTF8String:kDescriptionKey] ] ];
    CHECK([calls isEqual:expectedCalls], @"calls %@", calls);
}

// Threads that ask for the table at once all get the one table.
@interface TableReader : NSObject {
@public
    NSLock *_lock;
    NSMutableSet *_tables;
    int _finished;
}
@end

@implementation TableReader
- (void)read:(id)unused
{
    @autoreleasepool {
        NSValue *table = [NSValue valueWithPointer:[Common commandInfo]];
        [_lock lock];
        [_tables addObject:table];
        _finished++;
        [_lock unlock];
    }
}
@end

static void TestTableBuiltOnceAcrossThreads(void)
{
    TableReader *reader = [[[TableReader alloc] init] autorelease];
    reader->_lock = [[[NSLock alloc] init] autorelease];
    reader->_tables = [NSMutableSet set];
    const int threads = 8;
    for (int i = 0; i < threads; i++) {
        [NSThread detachNewThreadSelector:@selector(read:) toTarget:reader withObject:nil];
    }
    for (;;) {
        [reader->_lock lock];
        int finished = reader->_finished;
        [reader->_lock unlock];
        if (finished == threads) {
            break;
        }
        usleep(1000);
    }
    CHECK([reader->_tables count] == 1, @"%lu different tables", (unsigned long)[reader->_tables count]);
}

static void TestSetupCreatesOnlyMissingRights(void)
{
    NSString *database = FreshDatabase();
    AuthorizationRef authorization = NULL;
    AuthorizationCreate(NULL, NULL, kAuthorizationFlagDefaults, &authorization);

    OSStatus first = [Common setupAuthorizationRights:authorization];
    NSData *afterFirst = [NSData dataWithContentsOfFile:database];
    NSDictionary *expected = @{
        @"com.talvik.cv.replyString" : @{
            @"rule" : @"allow",
            @"description" : [NSString stringWithUTF8String:kDescriptionKey],
            @"localizationTable" : @"Common",
        },
    };
    CHECK(first == errAuthorizationSuccess, @"first run: %d", (int)first);
    CHECK([ReadRights(database) isEqual:expected], @"database %@", ReadRights(database));

    OSStatus second = [Common setupAuthorizationRights:authorization];
    CHECK(second == errAuthorizationSuccess, @"second run: %d", (int)second);
    CHECK([[NSData dataWithContentsOfFile:database] isEqual:afterFirst], @"the second run changed the database");

    // A right that an administrator changed stays as it is.
    WriteRights(database, @{@"com.talvik.cv.replyString" : @{@"rule" : @"deny"}});
    OSStatus third = [Common setupAuthorizationRights:authorization];
    CHECK(third == errAuthorizationSuccess, @"run over an existing right: %d", (int)third);
    CHECK([ReadRights(database) isEqual:@{@"com.talvik.cv.replyString" : @{@"rule" : @"deny"}}], @"database %@",
          ReadRights(database));

    AuthorizationFree(authorization, kAuthorizationFlagDefaults);
    RemoveDatabase(database);
}

static void TestSetupReportsAFailedCreation(void)
{
    NSString *database = FreshDatabase();
    NSString *unwritable = [[database stringByDeletingLastPathComponent]
        stringByAppendingPathComponent:@"missing-directory/rights.plist"];
    setenv("CORVANE_AUTHORIZATION_DB", [unwritable fileSystemRepresentation], 1);
    AuthorizationRef authorization = NULL;
    AuthorizationCreate(NULL, NULL, kAuthorizationFlagDefaults, &authorization);
    OSStatus status = [Common setupAuthorizationRights:authorization];
    CHECK(status == errAuthorizationDenied, @"status %d", (int)status);
    AuthorizationFree(authorization, kAuthorizationFlagDefaults);
    RemoveDatabase(database);
}

static void TestCheckAuthorization(void)
{
    RemoteObject *helper = [[[RemoteObject alloc] init] autorelease];
    NSData *externalForm = ExternalForm();
    NSDictionary *allow = @{@"com.talvik.cv.replyString" : @{@"rule" : @"allow"}};
    struct {
        const char *name;
        id data;
        NSDictionary *rights;
        OSStatus expected;
    } cases[] = {
        {"no data", nil, allow, errSecParam},
        {"empty data", Bytes(0), allow, errSecParam},
        {"31 bytes", Bytes(31), allow, errSecParam},
        {"33 bytes", Bytes(33), allow, errSecParam},
        {"a string of 32 characters", @"0123456789abcdef0123456789abcdef", allow, errSecParam},
        {"32 bytes that are no authorization", Bytes(32), allow, errAuthorizationInvalidRef},
        {"right allowed to everyone", externalForm, allow, errAuthorizationSuccess},
        {"right denied to everyone", externalForm, @{@"com.talvik.cv.replyString" : @{@"rule" : @"deny"}},
         errAuthorizationDenied},
        {"right that asks an administrator", externalForm,
         @{@"com.talvik.cv.replyString" : @{@"rule" : @"authenticate-admin"}}, errAuthorizationDenied},
        {"right missing from the database", externalForm, @{}, errAuthorizationDenied},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        NSString *database = FreshDatabase();
        WriteRights(database, cases[i].rights);
        NSError *error = [helper checkAuthorization:cases[i].data command:@selector(replyString:authorization:withReply:)];
        if (cases[i].expected == errAuthorizationSuccess) {
            CHECK(error == nil, @"%s: %@", cases[i].name, error);
        } else {
            CHECK([[error domain] isEqual:NSOSStatusErrorDomain] && [error code] == cases[i].expected,
                  @"%s: expected status %d, got %@", cases[i].name, (int)cases[i].expected, error);
        }
        RemoveDatabase(database);
    }
}

// Programming checks stop the process with the assertion report of their expression.
static void TestProgrammingChecks(void)
{
    enum { kNoCommand, kCommandWithoutRight, kNoReference };
    struct {
        int action;
        const char *expression;
    } cases[] = {
        {kNoCommand, "command != NULL"},
        {kCommandWithoutRight, "oneRight.name != NULL"},
        {kNoReference, "authRef != NULL"},
    };
    NSString *database = FreshDatabase();
    WriteRights(database, @{});
    NSData *externalForm = ExternalForm();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        int report[2];
        if (pipe(report) != 0) {
            perror("pipe");
            exit(2);
        }
        fflush(NULL);
        pid_t child = fork();
        if (child == 0) {
            dup2(report[1], STDERR_FILENO);
            RemoteObject *helper = [[RemoteObject alloc] init];
            switch (cases[i].action) {
            case kNoCommand:
                [helper checkAuthorization:externalForm command:NULL];
                break;
            case kCommandWithoutRight:
                [helper checkAuthorization:externalForm command:@selector(launchCorvaneApplication:authorization:withReply:)];
                break;
            case kNoReference:
                [Common setupAuthorizationRights:NULL];
                break;
            }
            _exit(0);
        }
        close(report[1]);
        char text[4096];
        ssize_t length = 0;
        for (ssize_t count; length < (ssize_t)sizeof text - 1 && (count = read(report[0], text + length, sizeof text - 1 - length)) > 0;) {
            length += count;
        }
        text[length] = '\0';
        close(report[0]);
        int status = 0;
        waitpid(child, &status, 0);
        CHECK(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT && strstr(text, cases[i].expression) != NULL,
              @"%s: exit status %d, report: %s", cases[i].expression, status, text);
    }
    RemoveDatabase(database);
}

int main(void)
{
    @autoreleasepool {
        TestProgrammingChecks();
        TestTableBuiltOnceAcrossThreads();
        TestTable();
        TestSetupCreatesOnlyMissingRights();
        TestSetupReportsAFailedCreation();
        TestCheckAuthorization();
    }
    if (failures > 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
