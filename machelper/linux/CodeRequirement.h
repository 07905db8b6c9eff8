#import <Foundation/Foundation.h>

// Code requirements in the platform's code-requirement language, checked against the code
// signatures that this layer gives executables.
//
// The code signature of an executable is its extended attribute "user.corvane.signature", lines
// of the forms
//     identifier <identifier>
//     certificate <position> <key> [<value>]
// for example "identifier com.talvik.authenticator", "certificate leaf subject.OU Q7RZ4K0WXN",
// "certificate 1 field.1.2.840.113635.100.6.2.6". A position is "leaf" (or 0), "root" (or -1,
// or "anchor") or a number counted from the leaf; a key is "field.<oid>" or "subject.<name>".
//
// The language understood: identifier "<text>"; certificate (or cert) <position>[<key>] (the key
// exists) or certificate <position>[<key>] = "<text>"; !, and, or (in this order of binding);
// parentheses; /* comments */.
@interface CVCodeRequirement : NSObject {
@private
    NSArray *_tree;
}

// nil, with the reason in *problem, for a text that does not parse.
+ (instancetype)requirementWithString:(NSString *)text problem:(NSString **)problem;

- (BOOL)isSatisfiedBySignature:(NSDictionary *)signature;

@end

// The code signature in text: "identifier" -> identifier, "certificate <position> <key>" -> value
// ("" for a key given without one).
NSDictionary *CVSignatureFromText(NSString *text);

// The code signature of the executable of the process at the other end of a Unix-domain socket;
// nil, with the reason in *problem, when it has none or cannot be read.
NSDictionary *CVPeerSignature(int socket, NSString **problem);
