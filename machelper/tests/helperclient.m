// A client of the helper, as the authenticator application talks to it: it connects to the
// helper's Mach service, sends launch messages and spins its run loop until every reply (or
// error) is in. One line on standard output per event:
//     reply error=<nil|domain/code> text=<text|nil>
//     error-handler <domain>/<code>
// Exit code 0 once every message was answered, 2 when the answers did not come, 1 for bad usage.
//
//   helperclient launch BUNDLE-PATH [--count N] [--auth external|none|BYTE-COUNT] [--path-as-data]
//   helperclient undeclared     (a message that the helper's interface does not declare)
//   helperclient raw HEX-BYTES  (writes the bytes to the helper's socket as they are, ends its
//                                side, and prints "closed" once the helper has closed the
//                                connection)
#import <Foundation/Foundation.h>
#import <Security/Security.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#import "LaunchCorvaneProtocol.h"

// A command of the rights table that the helper does not export.
@protocol UndeclaredCommandProtocol
- (void)replyString:(NSString *)text
      authorization:(NSData *)authorization
          withReply:(void (^)(NSError *error, NSString *replyText))reply;
@end

// Lets the runtime register both protocols (see NSXPCInterface); never instantiated.
@interface ProtocolRegistration : NSObject <LaunchCorvaneProtocol, UndeclaredCommandProtocol>
@end

@implementation ProtocolRegistration
- (void)launchCorvaneApplication:(NSString *)path
                   authorization:(NSData *)authorization
                       withReply:(void (^)(NSError *, NSString *))reply
{
}
- (void)replyString:(NSString *)text authorization:(NSData *)authorization withReply:(void (^)(NSError *, NSString *))reply
{
}
@end

static NSLock *outputLock;
static int answers;

static void Report(NSString *line)
{
    [outputLock lock];
    printf("%s\n", [line UTF8String]);
    fflush(stdout);
    answers++;
    [outputLock unlock];
}

static NSString *Describe(NSError *error)
{
    return error == nil ? @"nil" : [NSString stringWithFormat:@"%@/%ld", [error domain], (long)[error code]];
}

static NSData *Authorization(const char *kind)
{
    if (strcmp(kind, "none") == 0) {
        return nil;
    }
    if (strcmp(kind, "external") == 0) {
        AuthorizationRef authorization = NULL;
        AuthorizationExternalForm externalForm;
        if (AuthorizationCreate(NULL, NULL, kAuthorizationFlagDefaults, &authorization) != errAuthorizationSuccess ||
            AuthorizationMakeExternalForm(authorization, &externalForm) != errAuthorizationSuccess) {
            fprintf(stderr, "helperclient: cannot make an authorization\n");
            exit(1);
        }
        AuthorizationFree(authorization, kAuthorizationFlagDefaults);
        return [NSData dataWithBytes:&externalForm length:sizeof externalForm];
    }
    NSMutableData *bytes = [NSMutableData dataWithLength:(NSUInteger)atoi(kind)];
    memset([bytes mutableBytes], 'A', [bytes length]);
    return bytes;
}

static int Usage(void)
{
    fprintf(stderr, "usage: helperclient launch BUNDLE-PATH [--count N] [--auth external|none|BYTE-COUNT] "
                    "[--path-as-data]\n       helperclient undeclared\n       helperclient raw HEX-BYTES\n");
    return 1;
}

static int SendRaw(const char *hex)
{
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", getenv("CORVANE_XPC_SERVICES"),
             [kHelperToolMachServiceName UTF8String]);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (struct sockaddr *)&address, sizeof address) != 0) {
        perror("helperclient: connect");
        return 2;
    }
    size_t length = strlen(hex) / 2;
    unsigned char *bytes = malloc(length + 1);
    for (size_t i = 0; i < length; i++) {
        sscanf(hex + 2 * i, "%2hhx", &bytes[i]);
    }
    // The helper may close the connection before it has read everything.
    send(fd, bytes, length, MSG_NOSIGNAL);
    free(bytes);
    shutdown(fd, SHUT_WR);
    struct pollfd readable = {.fd = fd, .events = POLLIN};
    char buffer[4096];
    while (poll(&readable, 1, 60000) == 1) {
        if (recv(fd, buffer, sizeof buffer, 0) <= 0) {
            printf("closed\n");
            return 0;
        }
    }
    fprintf(stderr, "helperclient: the helper kept the connection open\n");
    return 2;
}

int main(int argc, char *argv[])
{
    @autoreleasepool {
        outputLock = [[NSLock alloc] init];
        if (argc == 3 && strcmp(argv[1], "raw") == 0) {
            return SendRaw(argv[2]);
        }
        BOOL undeclared = argc == 2 && strcmp(argv[1], "undeclared") == 0;
        if (!undeclared && (argc < 3 || strcmp(argv[1], "launch") != 0)) {
            return Usage();
        }
        id path = undeclared ? @"" : [NSString stringWithUTF8String:argv[2]];
        int count = 1;
        NSData *authorization = Authorization("external");
        for (int i = 3; i < argc; i++) {
            if (strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
                count = atoi(argv[++i]);
            } else if (strcmp(argv[i], "--auth") == 0 && i + 1 < argc) {
                authorization = Authorization(argv[++i]);
            } else if (strcmp(argv[i], "--path-as-data") == 0) {
                path = [path dataUsingEncoding:NSUTF8StringEncoding];
            } else {
                return Usage();
            }
        }

        NSXPCConnection *connection = [[NSXPCConnection alloc] initWithMachServiceName:kHelperToolMachServiceName
                                                                               options:NSXPCConnectionPrivileged];
        Protocol *protocol = undeclared ? @protocol(UndeclaredCommandProtocol) : @protocol(LaunchCorvaneProtocol);
        connection.remoteObjectInterface = [NSXPCInterface interfaceWithProtocol:protocol];
        [connection resume];
        id proxy = [connection remoteObjectProxyWithErrorHandler:^(NSError *error) {
            Report([NSString stringWithFormat:@"error-handler %@", Describe(error)]);
        }];
        void (^reply)(NSError *, NSString *) = ^(NSError *error, NSString *replyText) {
            Report([NSString stringWithFormat:@"reply error=%@ text=%@", Describe(error), replyText ?: @"nil"]);
        };
        for (int i = 0; i < count; i++) {
            if (undeclared) {
                [proxy replyString:@"" authorization:authorization withReply:reply];
            } else {
                [proxy launchCorvaneApplication:path authorization:authorization withReply:reply];
            }
        }

        // Replies arrive on the connection's own thread; this one spins its run loop meanwhile.
        NSDate *deadline = [NSDate dateWithTimeIntervalSinceNow:60];
        for (;;) {
            [outputLock lock];
            BOOL done = answers >= count;
            [outputLock unlock];
            if (done || [deadline timeIntervalSinceNow] < 0) {
                break;
            }
            [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode
                                     beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
        }
        [connection invalidate];
        if (answers < count) {
            fprintf(stderr, "helperclient: %d of %d messages were answered\n", answers, count);
            return 2;
        }
    }
    return 0;
}
