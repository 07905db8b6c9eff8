#import "XPCPrivate.h"

#import "PropertyList.h"

#include <arpa/inet.h>
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>

// Larger messages are refused: no client makes the other side hold more than this.
static const uint32_t kMaximumMessageLength = 1 << 20;

BOOL CVXPCServiceAddress(NSString *serviceName, struct sockaddr_un *address, NSString **problem)
{
    const char *directory = getenv("CORVANE_XPC_SERVICES");
    if (directory == NULL || directory[0] == '\0') {
        *problem = @"CORVANE_XPC_SERVICES does not name the directory of the service sockets";
        return NO;
    }
    if ([serviceName length] == 0 || [serviceName rangeOfString:@"/"].location != NSNotFound ||
        [serviceName isEqual:@"."] || [serviceName isEqual:@".."]) {
        *problem = [NSString stringWithFormat:@"\"%@\" is not a service name", serviceName];
        return NO;
    }
    NSString *path = [[NSString stringWithUTF8String:directory] stringByAppendingPathComponent:serviceName];
    const char *fileSystemPath = [path fileSystemRepresentation];
    memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (strlen(fileSystemPath) >= sizeof address->sun_path) {
        *problem = [NSString stringWithFormat:@"the socket path %@ is too long", path];
        return NO;
    }
    strcpy(address->sun_path, fileSystemPath);
    return YES;
}

static BOOL SendAll(int fd, const void *bytes, size_t length)
{
    const char *next = bytes;
    while (length > 0) {
        ssize_t sent = send(fd, next, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return NO;
        }
        next += sent;
        length -= (size_t)sent;
    }
    return YES;
}

// 1 when length bytes were read, 0 at the end of the stream before the first byte, -1 otherwise.
static int ReceiveAll(int fd, void *bytes, size_t length)
{
    char *next = bytes;
    size_t received = 0;
    while (received < length) {
        ssize_t count = recv(fd, next + received, length - received, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return (count == 0 && received == 0) ? 0 : -1;
        }
        received += (size_t)count;
    }
    return 1;
}

BOOL CVXPCSendMessage(int fd, NSDictionary *message)
{
    NSData *body = [NSPropertyListSerialization dataWithPropertyList:message
                                                              format:NSPropertyListBinaryFormat_v1_0
                                                             options:0
                                                               error:NULL];
    if (body == nil || [body length] > kMaximumMessageLength) {
        return NO;
    }
    uint32_t length = htonl((uint32_t)[body length]);
    return SendAll(fd, &length, sizeof length) && SendAll(fd, [body bytes], [body length]);
}

NSDictionary *CVXPCReceiveMessage(int fd, NSString **problem)
{
    uint32_t length = 0;
    int status = ReceiveAll(fd, &length, sizeof length);
    if (status <= 0) {
        return nil;
    }
    length = ntohl(length);
    if (length > kMaximumMessageLength) {
        *problem = [NSString stringWithFormat:@"a message of %u bytes is longer than the limit", length];
        return nil;
    }
    NSMutableData *body = [NSMutableData dataWithLength:length];
    if (ReceiveAll(fd, [body mutableBytes], length) != 1) {
        *problem = @"the stream ended inside a message";
        return nil;
    }
    id message = CVPropertyListFromData(body);
    if (![message isKindOfClass:[NSDictionary class]]) {
        *problem = @"a message is not a property-list dictionary";
        return nil;
    }
    return message;
}

// A value travels as [kind] for nil, or [kind, value...]: ["string", s], ["data", d],
// ["number", n], ["error", domain, code, description].
static id EncodeValue(id value)
{
    if (value == nil) {
        return @[ @"nil" ];
    }
    if ([value isKindOfClass:[NSString class]]) {
        return @[ @"string", value ];
    }
    if ([value isKindOfClass:[NSData class]]) {
        return @[ @"data", value ];
    }
    if ([value isKindOfClass:[NSNumber class]]) {
        return @[ @"number", value ];
    }
    if ([value isKindOfClass:[NSError class]]) {
        NSError *error = value;
        return @[ @"error", [error domain], [NSNumber numberWithInteger:[error code]],
                  [error localizedDescription] ?: @"" ];
    }
    return nil;
}

static BOOL DecodeValue(id encoded, id *value)
{
    if (![encoded isKindOfClass:[NSArray class]] || [encoded count] == 0) {
        return NO;
    }
    NSString *kind = [encoded objectAtIndex:0];
    NSUInteger count = [encoded count];
    if ([kind isEqual:@"nil"] && count == 1) {
        *value = nil;
        return YES;
    }
    NSArray *expected = [@{
        @"string" : @[ [NSString class] ],
        @"data" : @[ [NSData class] ],
        @"number" : @[ [NSNumber class] ],
        @"error" : @[ [NSString class], [NSNumber class], [NSString class] ],
    } objectForKey:kind];
    if (expected == nil || count != [expected count] + 1) {
        return NO;
    }
    for (NSUInteger i = 0; i < [expected count]; i++) {
        if (![[encoded objectAtIndex:i + 1] isKindOfClass:[expected objectAtIndex:i]]) {
            return NO;
        }
    }
    if ([kind isEqual:@"error"]) {
        NSString *description = [encoded objectAtIndex:3];
        *value = [NSError errorWithDomain:[encoded objectAtIndex:1]
                                     code:[[encoded objectAtIndex:2] integerValue]
                                 userInfo:@{NSLocalizedDescriptionKey : description}];
    } else {
        *value = [encoded objectAtIndex:1];
    }
    return YES;
}

NSArray *CVXPCEncodeValues(id *values, NSUInteger count)
{
    NSMutableArray *encoded = [NSMutableArray arrayWithCapacity:count];
    for (NSUInteger i = 0; i < count; i++) {
        id value = EncodeValue(values[i]);
        if (value == nil) {
            return nil;
        }
        [encoded addObject:value];
    }
    return encoded;
}

BOOL CVXPCDecodeValues(id encoded, NSUInteger count, id *values)
{
    if (![encoded isKindOfClass:[NSArray class]] || [encoded count] != count) {
        return NO;
    }
    for (NSUInteger i = 0; i < count; i++) {
        if (!DecodeValue([encoded objectAtIndex:i], &values[i])) {
            return NO;
        }
    }
    return YES;
}
