#define _GNU_SOURCE
#import "CodeRequirement.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <sys/xattr.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

static NSString *const kSignatureAttribute = @"user.corvane.signature";

static NSString *NormalPosition(NSString *position)
{
    NSDictionary *synonyms = @{@"0" : @"leaf", @"-1" : @"root", @"anchor" : @"root"};
    return [synonyms objectForKey:position] ?: position;
}

static NSString *CertificateKey(NSString *position, NSString *key)
{
    return [NSString stringWithFormat:@"certificate %@ %@", NormalPosition(position), key];
}

// Splits a requirement into words, quoted texts (kept with their opening quote) and the
// punctuation ( ) [ ] = !, leaving out blanks and comments. nil when a character fits none.
static NSArray *Tokens(NSString *text)
{
    NSMutableArray *tokens = [NSMutableArray array];
    const char *s = [text UTF8String];
    size_t i = 0;
    while (s[i] != '\0') {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            i++;
        } else if (c == '/' && s[i + 1] == '*') {
            const char *end = strstr(s + i + 2, "*/");
            if (end == NULL) {
                return nil;
            }
            i = (size_t)(end - s) + 2;
        } else if (strchr("()[]=!", c) != NULL) {
            [tokens addObject:[NSString stringWithFormat:@"%c", c]];
            i++;
        } else if (c == '"') {
            const char *end = strchr(s + i + 1, '"');
            if (end == NULL) {
                return nil;
            }
            NSString *quoted = [[[NSString alloc] initWithBytes:s + i
                                                         length:(NSUInteger)(end - s - i)
                                                       encoding:NSUTF8StringEncoding] autorelease];
            [tokens addObject:quoted];
            i = (size_t)(end - s) + 1;
        } else {
            size_t start = i;
            while (s[i] != '\0' && (isalnum((unsigned char)s[i]) || strchr("._-", s[i]) != NULL)) {
                i++;
            }
            if (i == start) {
                return nil;
            }
            [tokens addObject:[[[NSString alloc] initWithBytes:s + start
                                                        length:i - start
                                                      encoding:NSUTF8StringEncoding] autorelease]];
        }
    }
    return tokens;
}

// A requirement is a tree of arrays: ["or", a, b], ["and", a, b], ["not", a],
// ["identifier", text], ["certificate", key] (the key exists) and ["certificate", key, text].
@interface CVRequirementParser : NSObject {
@public
    NSArray *_tokens;
    NSUInteger _next;
}
@end

@implementation CVRequirementParser

- (NSString *)peek
{
    return _next < [_tokens count] ? [_tokens objectAtIndex:_next] : nil;
}

- (NSString *)take
{
    NSString *token = [self peek];
    if (token != nil) {
        _next++;
    }
    return token;
}

- (BOOL)take:(NSString *)expected
{
    if (![[self peek] isEqual:expected]) {
        return NO;
    }
    _next++;
    return YES;
}

// A word or a quoted text, without its quote; nil for punctuation or at the end.
- (NSString *)takeText
{
    NSString *token = [self peek];
    if (token == nil || [@"()[]=!" rangeOfString:token].location != NSNotFound) {
        return nil;
    }
    _next++;
    return [token hasPrefix:@"\""] ? [token substringFromIndex:1] : token;
}

- (id)parseOr
{
    id left = [self parseAnd];
    while (left != nil && [self take:@"or"]) {
        id right = [self parseAnd];
        left = right != nil ? @[ @"or", left, right ] : nil;
    }
    return left;
}

- (id)parseAnd
{
    id left = [self parseUnary];
    while (left != nil && [self take:@"and"]) {
        id right = [self parseUnary];
        left = right != nil ? @[ @"and", left, right ] : nil;
    }
    return left;
}

- (id)parseUnary
{
    if ([self take:@"!"]) {
        id operand = [self parseUnary];
        return operand != nil ? @[ @"not", operand ] : nil;
    }
    if ([self take:@"("]) {
        id inner = [self parseOr];
        return (inner != nil && [self take:@")"]) ? inner : nil;
    }
    NSString *word = [self take];
    if ([word isEqual:@"identifier"]) {
        [self take:@"="];
        NSString *identifier = [self takeText];
        return identifier != nil ? @[ @"identifier", identifier ] : nil;
    }
    if ([word isEqual:@"certificate"] || [word isEqual:@"cert"]) {
        NSString *position = [self takeText];
        if (position == nil || ![self take:@"["]) {
            return nil;
        }
        NSString *key = [self takeText];
        if (key == nil || ![self take:@"]"]) {
            return nil;
        }
        if ([self take:@"="]) {
            NSString *value = [self takeText];
            return value != nil ? @[ @"certificate", CertificateKey(position, key), value ] : nil;
        }
        [self take:@"exists"];
        return @[ @"certificate", CertificateKey(position, key) ];
    }
    return nil;
}

@end

static BOOL Evaluate(NSArray *node, NSDictionary *signature)
{
    NSString *kind = [node objectAtIndex:0];
    if ([kind isEqual:@"or"]) {
        return Evaluate([node objectAtIndex:1], signature) || Evaluate([node objectAtIndex:2], signature);
    }
    if ([kind isEqual:@"and"]) {
        return Evaluate([node objectAtIndex:1], signature) && Evaluate([node objectAtIndex:2], signature);
    }
    if ([kind isEqual:@"not"]) {
        return !Evaluate([node objectAtIndex:1], signature);
    }
    if ([kind isEqual:@"identifier"]) {
        return [[signature objectForKey:@"identifier"] isEqual:[node objectAtIndex:1]];
    }
    NSString *value = [signature objectForKey:[node objectAtIndex:1]];
    return [node count] == 2 ? value != nil : [value isEqual:[node objectAtIndex:2]];
}

@implementation CVCodeRequirement

+ (instancetype)requirementWithString:(NSString *)text problem:(NSString **)problem
{
    CVRequirementParser *parser = [[[CVRequirementParser alloc] init] autorelease];
    parser->_tokens = [text isKindOfClass:[NSString class]] ? Tokens(text) : nil;
    id tree = parser->_tokens != nil ? [parser parseOr] : nil;
    if (tree == nil || [parser peek] != nil) {
        *problem = [NSString stringWithFormat:@"the code requirement does not parse (at word %lu): %@",
                                              (unsigned long)parser->_next + 1, text];
        return nil;
    }
    CVCodeRequirement *requirement = [[[self alloc] init] autorelease];
    requirement->_tree = [tree retain];
    return requirement;
}

- (void)dealloc
{
    [_tree release];
    [super dealloc];
}

- (BOOL)isSatisfiedBySignature:(NSDictionary *)signature
{
    return signature != nil && Evaluate(_tree, signature);
}

@end

NSDictionary *CVSignatureFromText(NSString *text)
{
    NSMutableDictionary *signature = [NSMutableDictionary dictionary];
    NSCharacterSet *blanks = [NSCharacterSet whitespaceCharacterSet];
    for (NSString *line in [text componentsSeparatedByString:@"\n"]) {
        NSMutableArray *words = [NSMutableArray array];
        for (NSString *word in [line componentsSeparatedByCharactersInSet:blanks]) {
            if ([word length] > 0) {
                [words addObject:word];
            }
        }
        NSUInteger count = [words count];
        if (count == 2 && [[words objectAtIndex:0] isEqual:@"identifier"]) {
            [signature setObject:[words objectAtIndex:1] forKey:@"identifier"];
        } else if ((count == 3 || count == 4) && [[words objectAtIndex:0] isEqual:@"certificate"]) {
            [signature setObject:(count == 4 ? [words objectAtIndex:3] : @"")
                          forKey:CertificateKey([words objectAtIndex:1], [words objectAtIndex:2])];
        }
    }
    return signature;
}

static pid_t ProcessOfPidfd(int pidfd)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fdinfo/%d", pidfd);
    FILE *info = fopen(path, "r");
    if (info == NULL) {
        return -1;
    }
    char line[256];
    int pid = -1;
    while (fgets(line, sizeof line, info) != NULL && sscanf(line, "Pid: %d", &pid) != 1) {
    }
    fclose(info);
    return pid;
}

NSDictionary *CVPeerSignature(int socket, NSString **problem)
{
    // Through a pidfd where the kernel gives one (Linux 6.5 and later): it names the very process
    // that connected, and tells after the look-up whether that process still lives, so a reused
    // process identifier cannot mislead. Older kernels give only the identifier recorded when the
    // client connected.
    int pidfd = -1;
    pid_t pid = -1;
    socklen_t length = sizeof pidfd;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) == 0) {
        pid = ProcessOfPidfd(pidfd);
    } else {
        struct ucred credentials;
        length = sizeof credentials;
        if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0) {
            pid = credentials.pid;
        }
    }
    char executable[64];
    snprintf(executable, sizeof executable, "/proc/%d/exe", (int)pid);
    char text[4096];
    ssize_t size = pid > 0 ? getxattr(executable, [kSignatureAttribute UTF8String], text, sizeof text - 1) : -1;
    int error = errno;
    int liveness = pidfd < 0 || pidfd_send_signal(pidfd, 0, NULL, 0) == 0 ? 0 : errno;
    if (pidfd >= 0) {
        close(pidfd);
    }
    if (pid <= 0 || liveness == ESRCH) {
        *problem = @"the client's process is gone";
        return nil;
    }
    if (liveness != 0) {
        *problem = [NSString stringWithFormat:@"cannot tell whether the client's process lives: %s", strerror(liveness)];
        return nil;
    }
    if (size < 0) {
        *problem = error == ENODATA ? [NSString stringWithFormat:@"the client's executable has no %@", kSignatureAttribute]
                                    : [NSString stringWithFormat:@"cannot read the client's code signature: %s", strerror(error)];
        return nil;
    }
    text[size] = '\0';
    return CVSignatureFromText([NSString stringWithUTF8String:text]);
}
