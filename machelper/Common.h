#import <Foundation/Foundation.h>
#import <Security/Security.h>

// The authorization rights of the helper's commands: which right guards which XPC command, and
// their registration in the system's authorization database. Class methods only; no state but
// the table, built once per process.
@interface Common : NSObject

// Command name (selector name as text) -> { authRightName, authRightDefault, authRightDescription }.
+ (NSDictionary *)commandInfo;

// The name of the right that guards command, or nil when the table has no entry for it.
+ (NSString *)authorizationRightForCommand:(SEL)command;

// Calls block once per right of the table, in the table's enumeration order.
+ (void)enumerateRightsUsingBlock:(void (^)(NSString *authRightName, id authRightDefault,
                                            NSString *authRightDesc))block;

// Creates in the authorization database every right of the table that it does not hold yet;
// rights that exist are left alone. Returns errAuthorizationSuccess, or the status of the first
// creation that failed (for instance when the user refused the administrator prompt); the other
// rights are still attempted.
+ (OSStatus)setupAuthorizationRights:(AuthorizationRef)authRef;

@end
