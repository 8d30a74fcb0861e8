@echo off
if errorlevel 255 goto e255
if errorlevel 254 goto e254
if errorlevel 253 goto e253
if errorlevel 252 goto e252
if errorlevel 251 goto e251
if errorlevel 250 goto e250
if errorlevel 249 goto e249
if errorlevel 248 goto e248
if errorlevel 247 goto e247
if errorlevel 246 goto e246
if errorlevel 245 goto e245
if errorlevel 244 goto e244
if errorlevel 243 goto e243
if errorlevel 242 goto e242
if errorlevel 241 goto e241
if errorlevel 240 goto e240
if errorlevel 239 goto e239
if errorlevel 238 goto e238
if errorlevel 237 goto e237
if errorlevel 236 goto e236
if errorlevel 235 goto e235
if errorlevel 234 goto e234
if errorlevel 233 goto e233
if errorlevel 232 goto e232
if errorlevel 231 goto e231
if errorlevel 230 goto e230
if errorlevel 229 goto e229
if errorlevel 228 goto e228
if errorlevel 227 goto e227
if errorlevel 226 goto e226
if errorlevel 225 goto e225
if errorlevel 224 goto e224
if errorlevel 223 goto e223
if errorlevel 222 goto e222
if errorlevel 221 goto e221
if errorlevel 220 goto e220
if errorlevel 219 goto e219
if errorlevel 218 goto e218
if errorlevel 217 goto e217
if errorlevel 216 goto e216
if errorlevel 215 goto e215
if errorlevel 214 goto e214
if errorlevel 213 goto e213
if errorlevel 212 goto e212
if errorlevel 211 goto e211
if errorlevel 210 goto e210
if errorlevel 209 goto e209
if errorlevel 208 goto e208
if errorlevel 207 goto e207
if errorlevel 206 goto e206
if errorlevel 205 goto e205
if errorlevel 204 goto e204
if errorlevel 203 goto e203
if errorlevel 202 goto e202
if errorlevel 201 goto e201
if errorlevel 200 goto e200
if errorlevel 199 goto e199
if errorlevel 198 goto e198
if errorlevel 197 goto e197
if errorlevel 196 goto e196
if errorlevel 195 goto e195
if errorlevel 194 goto e194
if errorlevel 193 goto e193
if errorlevel 192 goto e192
if errorlevel 191 goto e191
if errorlevel 190 goto e190
if errorlevel 189 goto e189
if errorlevel 188 goto e188
if errorlevel 187 goto e187
if errorlevel 186 goto e186
if errorlevel 185 goto e185
if errorlevel 184 goto e184
if errorlevel 183 goto e183
if errorlevel 182 goto e182
if errorlevel 181 goto e181
if errorlevel 180 goto e180
if errorlevel 179 goto e179
if errorlevel 178 goto e178
if errorlevel 177 goto e177
if errorlevel 176 goto e176
if errorlevel 175 goto e175
if errorlevel 174 goto e174
if errorlevel 173 goto e173
if errorlevel 172 goto e172
if errorlevel 171 goto e171
if errorlevel 170 goto e170
if errorlevel 169 goto e169
if errorlevel 168 goto e168
if errorlevel 167 goto e167
if errorlevel 166 goto e166
if errorlevel 165 goto e165
if errorlevel 164 goto e164
if errorlevel 163 goto e163
if errorlevel 162 goto e162
if errorlevel 161 goto e161
if errorlevel 160 goto e160
if errorlevel 159 goto e159
if errorlevel 158 goto e158
if errorlevel 157 goto e157
if errorlevel 156 goto e156
if errorlevel 155 goto e155
if errorlevel 154 goto e154
if errorlevel 153 goto e153
if errorlevel 152 goto e152
if errorlevel 151 goto e151
if errorlevel 150 goto e150
if errorlevel 149 goto e149
if errorlevel 148 goto e148
if errorlevel 147 goto e147
if errorlevel 146 goto e146
if errorlevel 145 goto e145
if errorlevel 144 goto e144
if errorlevel 143 goto e143
if errorlevel 142 goto e142
if errorlevel 141 goto e141
if errorlevel 140 goto e140
if errorlevel 139 goto e139
if errorlevel 138 goto e138
if errorlevel 137 goto e137
if errorlevel 136 goto e136
if errorlevel 135 goto e135
if errorlevel 134 goto e134
if errorlevel 133 goto e133
if errorlevel 132 goto e132
if errorlevel 131 goto e131
if errorlevel 130 goto e130
if errorlevel 129 goto e129
if errorlevel 128 goto e128
if errorlevel 127 goto e127
if errorlevel 126 goto e126
if errorlevel 125 goto e125
if errorlevel 124 goto e124
if errorlevel 123 goto e123
if errorlevel 122 goto e122
if errorlevel 121 goto e121
if errorlevel 120 goto e120
if errorlevel 119 goto e119
if errorlevel 118 goto e118
if errorlevel 117 goto e117
if errorlevel 116 goto e116
if errorlevel 115 goto e115
if errorlevel 114 goto e114
if errorlevel 113 goto e113
if errorlevel 112 goto e112
if errorlevel 111 goto e111
if errorlevel 110 goto e110
if errorlevel 109 goto e109
if errorlevel 108 goto e108
if errorlevel 107 goto e107
if errorlevel 106 goto e106
if errorlevel 105 goto e105
if errorlevel 104 goto e104
if errorlevel 103 goto e103
if errorlevel 102 goto e102
if errorlevel 101 goto e101
if errorlevel 100 goto e100
if errorlevel 99 goto e99
if errorlevel 98 goto e98
if errorlevel 97 goto e97
if errorlevel 96 goto e96
if errorlevel 95 goto e95
if errorlevel 94 goto e94
if errorlevel 93 goto e93
if errorlevel 92 goto e92
if errorlevel 91 goto e91
if errorlevel 90 goto e90
if errorlevel 89 goto e89
if errorlevel 88 goto e88
if errorlevel 87 goto e87
if errorlevel 86 goto e86
if errorlevel 85 goto e85
if errorlevel 84 goto e84
if errorlevel 83 goto e83
if errorlevel 82 goto e82
if errorlevel 81 goto e81
if errorlevel 80 goto e80
if errorlevel 79 goto e79
if errorlevel 78 goto e78
if errorlevel 77 goto e77
if errorlevel 76 goto e76
if errorlevel 75 goto e75
if errorlevel 74 goto e74
if errorlevel 73 goto e73
if errorlevel 72 goto e72
if errorlevel 71 goto e71
if errorlevel 70 goto e70
if errorlevel 69 goto e69
if errorlevel 68 goto e68
if errorlevel 67 goto e67
if errorlevel 66 goto e66
if errorlevel 65 goto e65
if errorlevel 64 goto e64
if errorlevel 63 goto e63
if errorlevel 62 goto e62
if errorlevel 61 goto e61
if errorlevel 60 goto e60
if errorlevel 59 goto e59
if errorlevel 58 goto e58
if errorlevel 57 goto e57
if errorlevel 56 goto e56
if errorlevel 55 goto e55
if errorlevel 54 goto e54
if errorlevel 53 goto e53
if errorlevel 52 goto e52
if errorlevel 51 goto e51
if errorlevel 50 goto e50
if errorlevel 49 goto e49
if errorlevel 48 goto e48
if errorlevel 47 goto e47
if errorlevel 46 goto e46
if errorlevel 45 goto e45
if errorlevel 44 goto e44
if errorlevel 43 goto e43
if errorlevel 42 goto e42
if errorlevel 41 goto e41
if errorlevel 40 goto e40
if errorlevel 39 goto e39
if errorlevel 38 goto e38
if errorlevel 37 goto e37
if errorlevel 36 goto e36
if errorlevel 35 goto e35
if errorlevel 34 goto e34
if errorlevel 33 goto e33
if errorlevel 32 goto e32
if errorlevel 31 goto e31
if errorlevel 30 goto e30
if errorlevel 29 goto e29
if errorlevel 28 goto e28
if errorlevel 27 goto e27
if errorlevel 26 goto e26
if errorlevel 25 goto e25
if errorlevel 24 goto e24
if errorlevel 23 goto e23
if errorlevel 22 goto e22
if errorlevel 21 goto e21
if errorlevel 20 goto e20
if errorlevel 19 goto e19
if errorlevel 18 goto e18
if errorlevel 17 goto e17
if errorlevel 16 goto e16
if errorlevel 15 goto e15
if errorlevel 14 goto e14
if errorlevel 13 goto e13
if errorlevel 12 goto e12
if errorlevel 11 goto e11
if errorlevel 10 goto e10
if errorlevel 9 goto e9
if errorlevel 8 goto e8
if errorlevel 7 goto e7
if errorlevel 6 goto e6
if errorlevel 5 goto e5
if errorlevel 4 goto e4
if errorlevel 3 goto e3
if errorlevel 2 goto e2
if errorlevel 1 goto e1
echo 0>%1
goto end
:e255
echo 255>%1
goto end
:e254
echo 254>%1
goto end
:e253
echo 253>%1
goto end
:e252
echo 252>%1
goto end
:e251
echo 251>%1
goto end
:e250
echo 250>%1
goto end
:e249
echo 249>%1
goto end
:e248
echo 248>%1
goto end
:e247
echo 247>%1
goto end
:e246
echo 246>%1
goto end
:e245
echo 245>%1
goto end
:e244
echo 244>%1
goto end
:e243
echo 243>%1
goto end
:e242
echo 242>%1
goto end
:e241
echo 241>%1
goto end
:e240
echo 240>%1
goto end
:e239
echo 239>%1
goto end
:e238
echo 238>%1
goto end
:e237
echo 237>%1
goto end
:e236
echo 236>%1
goto end
:e235
echo 235>%1
goto end
:e234
echo 234>%1
goto end
:e233
echo 233>%1
goto end
:e232
echo 232>%1
goto end
:e231
echo 231>%1
goto end
:e230
echo 230>%1
goto end
:e229
echo 229>%1
goto end
:e228
echo 228>%1
goto end
:e227
echo 227>%1
goto end
:e226
echo 226>%1
goto end
:e225
echo 225>%1
goto end
:e224
echo 224>%1
goto end
:e223
echo 223>%1
goto end
:e222
echo 222>%1
goto end
:e221
echo 221>%1
goto end
:e220
echo 220>%1
goto end
:e219
echo 219>%1
goto end
:e218
echo 218>%1
goto end
:e217
echo 217>%1
goto end
:e216
echo 216>%1
goto end
:e215
echo 215>%1
goto end
:e214
echo 214>%1
goto end
:e213
echo 213>%1
goto end
:e212
echo 212>%1
goto end
:e211
echo 211>%1
goto end
:e210
echo 210>%1
goto end
:e209
echo 209>%1
goto end
:e208
echo 208>%1
goto end
:e207
echo 207>%1
goto end
:e206
echo 206>%1
goto end
:e205
echo 205>%1
goto end
:e204
echo 204>%1
goto end
:e203
echo 203>%1
goto end
:e202
echo 202>%1
goto end
:e201
echo 201>%1
goto end
:e200
echo 200>%1
goto end
:e199
echo 199>%1
goto end
:e198
echo 198>%1
goto end
:e197
echo 197>%1
goto end
:e196
echo 196>%1
goto end
:e195
echo 195>%1
goto end
:e194
echo 194>%1
goto end
:e193
echo 193>%1
goto end
:e192
echo 192>%1
goto end
:e191
echo 191>%1
goto end
:e190
echo 190>%1
goto end
:e189
echo 189>%1
goto end
:e188
echo 188>%1
goto end
:e187
echo 187>%1
goto end
:e186
echo 186>%1
goto end
:e185
echo 185>%1
goto end
:e184
echo 184>%1
goto end
:e183
echo 183>%1
goto end
:e182
echo 182>%1
goto end
:e181
echo 181>%1
goto end
:e180
echo 180>%1
goto end
:e179
echo 179>%1
goto end
:e178
echo 178>%1
goto end
:e177
echo 177>%1
goto end
:e176
echo 176>%1
goto end
:e175
echo 175>%1
goto end
:e174
echo 174>%1
goto end
:e173
echo 173>%1
goto end
:e172
echo 172>%1
goto end
:e171
echo 171>%1
goto end
:e170
echo 170>%1
goto end
:e169
echo 169>%1
goto end
:e168
echo 168>%1
goto end
:e167
echo 167>%1
goto end
:e166
echo 166>%1
goto end
:e165
echo 165>%1
goto end
:e164
echo 164>%1
goto end
:e163
echo 163>%1
goto end
:e162
echo 162>%1
goto end
:e161
echo 161>%1
goto end
:e160
echo 160>%1
goto end
:e159
echo 159>%1
goto end
:e158
echo 158>%1
goto end
:e157
echo 157>%1
goto end
:e156
echo 156>%1
goto end
:e155
echo 155>%1
goto end
:e154
echo 154>%1
goto end
:e153
echo 153>%1
goto end
:e152
echo 152>%1
goto end
:e151
echo 151>%1
goto end
:e150
echo 150>%1
goto end
:e149
echo 149>%1
goto end
:e148
echo 148>%1
goto end
:e147
echo 147>%1
goto end
:e146
echo 146>%1
goto end
:e145
echo 145>%1
goto end
:e144
echo 144>%1
goto end
:e143
echo 143>%1
goto end
:e142
echo 142>%1
goto end
:e141
echo 141>%1
goto end
:e140
echo 140>%1
goto end
:e139
echo 139>%1
goto end
:e138
echo 138>%1
goto end
:e137
echo 137>%1
goto end
:e136
echo 136>%1
goto end
:e135
echo 135>%1
goto end
:e134
echo 134>%1
goto end
:e133
echo 133>%1
goto end
:e132
echo 132>%1
goto end
:e131
echo 131>%1
goto end
:e130
echo 130>%1
goto end
:e129
echo 129>%1
goto end
:e128
echo 128>%1
goto end
:e127
echo 127>%1
goto end
:e126
echo 126>%1
goto end
:e125
echo 125>%1
goto end
:e124
echo 124>%1
goto end
:e123
echo 123>%1
goto end
:e122
echo 122>%1
goto end
:e121
echo 121>%1
goto end
:e120
echo 120>%1
goto end
:e119
echo 119>%1
goto end
:e118
echo 118>%1
goto end
:e117
echo 117>%1
goto end
:e116
echo 116>%1
goto end
:e115
echo 115>%1
goto end
:e114
echo 114>%1
goto end
:e113
echo 113>%1
goto end
:e112
echo 112>%1
goto end
:e111
echo 111>%1
goto end
:e110
echo 110>%1
goto end
:e109
echo 109>%1
goto end
:e108
echo 108>%1
goto end
:e107
echo 107>%1
goto end
:e106
echo 106>%1
goto end
:e105
echo 105>%1
goto end
:e104
echo 104>%1
goto end
:e103
echo 103>%1
goto end
:e102
echo 102>%1
goto end
:e101
echo 101>%1
goto end
:e100
echo 100>%1
goto end
:e99
echo 99>%1
goto end
:e98
echo 98>%1
goto end
:e97
echo 97>%1
goto end
:e96
echo 96>%1
goto end
:e95
echo 95>%1
goto end
:e94
echo 94>%1
goto end
:e93
echo 93>%1
goto end
:e92
echo 92>%1
goto end
:e91
echo 91>%1
goto end
:e90
echo 90>%1
goto end
:e89
echo 89>%1
goto end
:e88
echo 88>%1
goto end
:e87
echo 87>%1
goto end
:e86
echo 86>%1
goto end
:e85
echo 85>%1
goto end
:e84
echo 84>%1
goto end
:e83
echo 83>%1
goto end
:e82
echo 82>%1
goto end
:e81
echo 81>%1
goto end
:e80
echo 80>%1
goto end
:e79
echo 79>%1
goto end
:e78
echo 78>%1
goto end
:e77
echo 77>%1
goto end
:e76
echo 76>%1
goto end
:e75
echo 75>%1
goto end
:e74
echo 74>%1
goto end
:e73
echo 73>%1
goto end
:e72
echo 72>%1
goto end
:e71
echo 71>%1
goto end
:e70
echo 70>%1
goto end
:e69
echo 69>%1
goto end
:e68
echo 68>%1
goto end
:e67
echo 67>%1
goto end
:e66
echo 66>%1
goto end
:e65
echo 65>%1
goto end
:e64
echo 64>%1
goto end
:e63
echo 63>%1
goto end
:e62
echo 62>%1
goto end
:e61
echo 61>%1
goto end
:e60
echo 60>%1
goto end
:e59
echo 59>%1
goto end
:e58
echo 58>%1
goto end
:e57
echo 57>%1
goto end
:e56
echo 56>%1
goto end
:e55
echo 55>%1
goto end
:e54
echo 54>%1
goto end
:e53
echo 53>%1
goto end
:e52
echo 52>%1
goto end
:e51
echo 51>%1
goto end
:e50
echo 50>%1
goto end
:e49
echo 49>%1
goto end
:e48
echo 48>%1
goto end
:e47
echo 47>%1
goto end
:e46
echo 46>%1
goto end
:e45
echo 45>%1
goto end
:e44
echo 44>%1
goto end
:e43
echo 43>%1
goto end
:e42
echo 42>%1
goto end
:e41
echo 41>%1
goto end
:e40
echo 40>%1
goto end
:e39
echo 39>%1
goto end
:e38
echo 38>%1
goto end
:e37
echo 37>%1
goto end
:e36
echo 36>%1
goto end
:e35
echo 35>%1
goto end
:e34
echo 34>%1
goto end
:e33
echo 33>%1
goto end
:e32
echo 32>%1
goto end
:e31
echo 31>%1
goto end
:e30
echo 30>%1
goto end
:e29
echo 29>%1
goto end
:e28
echo 28>%1
goto end
:e27
echo 27>%1
goto end
:e26
echo 26>%1
goto end
:e25
echo 25>%1
goto end
:e24
echo 24>%1
goto end
:e23
echo 23>%1
goto end
:e22
echo 22>%1
goto end
:e21
echo 21>%1
goto end
:e20
echo 20>%1
goto end
:e19
echo 19>%1
goto end
:e18
echo 18>%1
goto end
:e17
echo 17>%1
goto end
:e16
echo 16>%1
goto end
:e15
echo 15>%1
goto end
:e14
echo 14>%1
goto end
:e13
echo 13>%1
goto end
:e12
echo 12>%1
goto end
:e11
echo 11>%1
goto end
:e10
echo 10>%1
goto end
:e9
echo 9>%1
goto end
:e8
echo 8>%1
goto end
:e7
echo 7>%1
goto end
:e6
echo 6>%1
goto end
:e5
echo 5>%1
goto end
:e4
echo 4>%1
goto end
:e3
echo 3>%1
goto end
:e2
echo 2>%1
goto end
:e1
echo 1>%1
goto end
:end
