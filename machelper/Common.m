#import "Common.h"

#include <assert.h>
#include <dispatch/dispatch.h>

static NSString *const kCommandKeyAuthRightName = @"authRightName";
static NSString *const kCommandKeyAuthRightDefault = @"authRightDefault";
static NSString *const kCommandKeyAuthRightDesc = @"authRightDescription";

@implementation Common

+ (NSDictionary *)commandInfo
{
    static dispatch_once_t once;
    static NSDictionary *commandInfo;
    dispatch_once(&once, ^{
        NSString *description = NSLocalizedString(
            @"Authenticator is trying to launch Corvane authentication wrapper Launcher",
            @"prompt of the administrator dialog that guards the right");
        // copy: the table lives for the process under manual reference counting as well.
        commandInfo = [@{
            NSStringFromSelector(@selector(replyString:authorization:withReply:)) : @{
                kCommandKeyAuthRightName : @"com.talvik.cv.replyString",
                kCommandKeyAuthRightDefault : @kAuthorizationRuleClassAllow,
                kCommandKeyAuthRightDesc : description,
            },
        } copy];
    });
    return commandInfo;
}

+ (NSString *)authorizationRightForCommand:(SEL)command
{
    NSDictionary *commandDict = [[self commandInfo] objectForKey:NSStringFromSelector(command)];
    return [commandDict objectForKey:kCommandKeyAuthRightName];
}

+ (void)enumerateRightsUsingBlock:(void (^)(NSString *authRightName, id authRightDefault,
                                            NSString *authRightDesc))block
{
    NSDictionary *commandInfo = [self commandInfo];
    for (NSString *command in commandInfo) {
        NSDictionary *commandDict = [commandInfo objectForKey:command];
        assert([commandDict isKindOfClass:[NSDictionary class]]);

        NSString *authRightName = [commandDict objectForKey:kCommandKeyAuthRightName];
        assert([authRightName isKindOfClass:[NSString class]]);

        id authRightDefault = [commandDict objectForKey:kCommandKeyAuthRightDefault];
        assert(authRightDefault != nil);

        NSString *authRightDesc = [commandDict objectForKey:kCommandKeyAuthRightDesc];
        assert([authRightDesc isKindOfClass:[NSString class]]);

        block(authRightName, authRightDefault, authRightDesc);
    }
}

+ (OSStatus)setupAuthorizationRights:(AuthorizationRef)authRef
{
    assert(authRef != NULL);

    __block OSStatus firstFailure = errAuthorizationSuccess;
    [self enumerateRightsUsingBlock:^(NSString *authRightName, id authRightDefault, NSString *authRightDesc) {
        // errAuthorizationDenied: the database holds no such right. Any other answer, an existing
        // right among them, leaves the database as it is.
        OSStatus blockErr = AuthorizationRightGet([authRightName UTF8String], NULL);
        if (blockErr == errAuthorizationDenied) {
            blockErr = AuthorizationRightSet(authRef, [authRightName UTF8String],
                                             (__bridge CFTypeRef)authRightDefault,
                                             (__bridge CFStringRef)authRightDesc, NULL, CFSTR("Common"));
            if (blockErr != errAuthorizationSuccess && firstFailure == errAuthorizationSuccess) {
                firstFailure = blockErr;
            }
        }
    }];
    return firstFailure;
}

@end
